import { useEffect, useMemo, useRef } from 'preact/hooks';
import { CriticalBlunders } from './CriticalBlunders';
import { LibraryDiagnosisCard } from './LibraryDiagnosisCard';
import {
  LibraryDiagnosisController,
  type LibraryDiagnosisDeps,
} from './libraryDiagnosisController';
import { recentTile } from './libraryGames';
import { RecentGames } from './RecentGames';
import { ScanCards } from './ScanCards';
import { ScanSummary } from './ScanSummary';
import type { Notation } from '../chess/notation';
import type { SavedGame } from '../savedGames/library';
import type { CriticalBlunder } from '../server/endpoints';

export interface LibraryDiagnosisViewProps {
  library: readonly SavedGame[];
  playerName: string;
  notation: Notation;
  deps: Omit<LibraryDiagnosisDeps, 'games'>;
  onOpenAnalysis: (pgn: string, saved?: SavedGame) => void;
  onPractice: (blunder: CriticalBlunder) => void;
}

export function unreadableText(n: number): string {
  return `${n} partie(s) illisible(s) ignorée(s).`;
}

/** The diagnosis of the player's own games: the run, then the Chess.com diagnosis's cards. */
export function LibraryDiagnosisView(props: LibraryDiagnosisViewProps) {
  const library = useRef(props.library);
  library.current = props.library;
  const deps = useRef(props.deps);
  deps.current = props.deps;
  const ctl = useMemo(
    () =>
      new LibraryDiagnosisController({
        games: () => library.current,
        saveGames: (records) => deps.current.saveGames(records),
        reviewGame: (pgn) => deps.current.reviewGame(pgn),
        failureText: (e) => deps.current.failureText(e),
      }),
    [],
  );
  useEffect(() => () => ctl.dispose(), [ctl]);

  const scan = ctl.scan.value;
  const byId = useMemo(() => new Map(props.library.map((g) => [g.id, g])), [props.library]);
  const recent = (scan?.gameIds ?? []).flatMap((id) => {
    const g = byId.get(id);
    return g ? [recentTile(g)] : [];
  });
  return (
    <>
      <LibraryDiagnosisCard
        source={ctl.source.value}
        gameCount={ctl.gameCount.value}
        running={ctl.running.value}
        stopping={ctl.stopping.value}
        progress={ctl.progress.value}
        error={ctl.error.value}
        onSource={(s) => (ctl.source.value = s)}
        onGameCount={(n) => (ctl.gameCount.value = n)}
        onRun={(again) => void ctl.run(again)}
        onStop={ctl.stop}
      />
      {scan && (
        <>
          <ScanSummary scan={scan} />
          {scan.unreadable > 0 && (
            <p class="text-sm text-amber-300" data-testid="library-unreadable">
              {unreadableText(scan.unreadable)}
            </p>
          )}
          <ScanCards scan={scan} />
          {scan.criticalBlunders.length > 0 && (
            <CriticalBlunders
              blunders={scan.criticalBlunders}
              notation={props.notation}
              onPractice={props.onPractice}
            />
          )}
          {recent.length > 0 && (
            <RecentGames
              username={props.playerName}
              games={recent}
              onReview={(g) => props.onOpenAnalysis(g.pgn, byId.get(g.id))}
            />
          )}
        </>
      )}
    </>
  );
}
