import type { ComponentChildren } from 'preact';
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { CriticalBlunders } from './CriticalBlunders';
import { DiagnosisController, type DiagnosisDeps } from './diagnosisController';
import { LibraryDiagnosisView } from './LibraryDiagnosisView';
import type { LibraryDiagnosisDeps } from './libraryDiagnosisController';
import { SourceChoice, type DiagnosisSource } from './SourceChoice';
import { RecentGames } from './RecentGames';
import { ScanCards } from './ScanCards';
import { ScannedProfileCard } from './ScannedProfileCard';
import { ScanSummary } from './ScanSummary';
import { SearchCard } from './SearchCard';
import type { Notation } from '../chess/notation';
import type { SavedGame } from '../savedGames/library';
import type { ChessComGame, CriticalBlunder } from '../server/endpoints';

export interface DiagnosisScreenProps {
  serverBase: string;
  /** The linked account's name: the field's first value. */
  linkedName?: string;
  notation: Notation;
  library: readonly SavedGame[];
  onOpenAnalysis: (pgn: string, saved?: SavedGame) => void;
  onPractice: (blunder: CriticalBlunder) => void;
  /** "Tes ouvertures", from the player's own library. */
  openings?: ComponentChildren;
  /** Tests give their own server calls. */
  deps?: Partial<DiagnosisDeps>;
  /** The player's name, heading the library's recent games. */
  playerName: string;
  /** How the library's games are reviewed and their accuracies saved (the app decides). */
  libraryDiagnosis: Omit<LibraryDiagnosisDeps, 'games'>;
}

/**
 * "Diagnostic": the diagnosis of the player's own library games, or any Chess.com player's
 * games and the diagnosis of their last games.
 */
export function DiagnosisScreen(props: DiagnosisScreenProps) {
  // Without a linked account the player's own games come first.
  const [source, setSource] = useState<DiagnosisSource>(props.linkedName ? 'chesscom' : 'library');
  return (
    <div class="mx-auto flex w-full max-w-6xl flex-col gap-4 p-4">
      <SourceChoice source={source} onSource={setSource} />
      {source === 'library' && (
        <LibraryDiagnosisView
          library={props.library}
          playerName={props.playerName}
          notation={props.notation}
          deps={props.libraryDiagnosis}
          onOpenAnalysis={props.onOpenAnalysis}
          onPractice={props.onPractice}
        />
      )}
      {source === 'library' && props.openings}
      {source === 'chesscom' && <ChessComDiagnosis {...props} />}
    </div>
  );
}

function ChessComDiagnosis(props: DiagnosisScreenProps) {
  // The screen keeps its state while shown; a new address only changes the next request.
  const base = useRef(props.serverBase);
  base.current = props.serverBase;
  const ctl = useMemo(
    () =>
      new DiagnosisController({
        serverBase: () => base.current,
        linkedName: props.linkedName,
        ...props.deps,
      }),
    [],
  );
  useEffect(() => () => ctl.dispose(), [ctl]);

  const profile = ctl.profile.value;
  const scan = ctl.scan.value;
  const review = (game: ChessComGame) =>
    props.onOpenAnalysis(
      game.pgn,
      props.library.find((g) => g.pgn === game.pgn),
    );
  return (
    <>
      <SearchCard
        name={ctl.typedName.value}
        loading={ctl.loading.value}
        error={ctl.error.value}
        onName={(name) => (ctl.typedName.value = name)}
        onLoad={() => void ctl.loadChessComProfile()}
      />
      {profile && (
        <ScannedProfileCard
          profile={profile}
          gameCount={ctl.gameCount.value}
          diagnosing={ctl.diagnosing.value}
          progress={ctl.progress.value}
          onGameCount={(n) => (ctl.gameCount.value = n)}
          onDiagnose={() => void ctl.runDiagnosis()}
        />
      )}
      {scan && (
        <>
          <ScanSummary scan={scan} />
          <ScanCards scan={scan} />
          {scan.criticalBlunders.length > 0 && (
            <CriticalBlunders
              blunders={scan.criticalBlunders}
              notation={props.notation}
              onPractice={props.onPractice}
            />
          )}
        </>
      )}
      {profile && Array.isArray(profile.recentGames) && profile.recentGames.length > 0 && (
        <RecentGames username={profile.username} games={profile.recentGames} onReview={review} />
      )}
    </>
  );
}
