import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { Card } from '../ui/Card';
import type { LibraryController } from '../savedGames/libraryController';
import { BoardTab } from './BoardTab';
import { CoachTab } from './CoachTab';
import { ConnectionSection } from './ConnectionSection';
import {
  createDataActions,
  dataJob,
  dataMessage,
  DELETE_QUESTION,
  openDataStatus,
} from './dataActions';
import { DataTab } from './DataTab';
import { GameTab } from './GameTab';
import { SETTINGS_TABS, type SettingsTab } from './settingsText';
import { SoundTab } from './SoundTab';
import { browserBackupPlatform } from '../backup/backupPlatform';
import type { BackupPlatform } from '../backup/backup';
import { askConfirm, type Confirm } from '../ui/ConfirmDialog';

export interface SettingsScreenProps {
  library: LibraryController;
  timeControlLabels: readonly string[];
  apiKey: string;
  onApiKey: (key: string) => void;
  /** The app's confirm dialog and the real backup folder unless told otherwise. */
  confirm?: Confirm;
  platform?: BackupPlatform;
  /** The tab shown first ("Données" when the header's "Hors-ligne" opened the screen). */
  initialTab?: SettingsTab;
  /** The companion server answered its last health check. */
  online?: boolean;
}

function TabRow({ open, onOpen }: { open: SettingsTab; onOpen: (tab: SettingsTab) => void }) {
  const buttons = useRef<(HTMLButtonElement | null)[]>([]);
  const move = (from: number, step: number) => {
    const next = (from + step + SETTINGS_TABS.length) % SETTINGS_TABS.length;
    onOpen(SETTINGS_TABS[next].id);
    buttons.current[next]?.focus();
  };
  return (
    <div class="flex flex-wrap gap-1" role="tablist" aria-label="Rubriques des paramètres">
      {SETTINGS_TABS.map(({ id, label }, i) => {
        const on = id === open;
        return (
          <button
            key={id}
            ref={(el) => {
              buttons.current[i] = el;
            }}
            type="button"
            role="tab"
            aria-selected={on}
            tabIndex={on ? 0 : -1}
            onClick={() => onOpen(id)}
            onKeyDown={(e) => {
              if (e.key === 'ArrowRight') move(i, 1);
              if (e.key === 'ArrowLeft') move(i, -1);
            }}
            class={`rounded-xl px-3 py-2 text-sm transition-colors ${
              on
                ? 'bg-amber-500/15 font-bold text-amber-400'
                : 'text-zinc-400 hover:bg-zinc-800 hover:text-zinc-100'
            }`}
          >
            {label}
          </button>
        );
      })}
    </div>
  );
}

/** Deleting every game is the one destructive question; a restore's questions go on or stop. */
function askDataQuestion(question: string): Promise<boolean> {
  const deleting = question === DELETE_QUESTION;
  return askConfirm({
    message: question,
    confirmLabel: deleting ? 'Tout supprimer' : 'Continuer',
    destructive: deleting,
  });
}

/** "Paramètres": every control writes through `updateSettings` at once. */
export function SettingsScreen({
  library,
  timeControlLabels,
  apiKey,
  onApiKey,
  confirm = askDataQuestion,
  platform = browserBackupPlatform,
  initialTab = 'board',
  online = false,
}: SettingsScreenProps) {
  const [tab, setTab] = useState<SettingsTab>(initialTab);
  // A later request for another first tab ("Hors-ligne" while the screen is open).
  const asked = useRef(initialTab);
  useEffect(() => {
    if (asked.current === initialTab) return;
    asked.current = initialTab;
    setTab(initialTab);
  }, [initialTab]);
  // Before the first paint, so a stale message never shows.
  useLayoutEffect(openDataStatus, []);
  const actions = useMemo(
    () =>
      createDataActions({
        library,
        platform,
        confirm,
        report: (message) => (dataMessage.value = message),
      }),
    // `confirm` is read once: the screen's callbacks are fixed for its life.
    [library, platform],
  );
  const settings = library.settings.value;
  const tabProps = { settings, updateSettings: library.updateSettings };
  return (
    <div class="mx-auto w-full max-w-3xl px-4 py-6">
      <h1 class="text-2xl font-bold text-zinc-100">Paramètres</h1>
      <p class="mt-1 mb-4 text-sm text-zinc-400">Enregistrés automatiquement sur cet appareil.</p>
      <TabRow open={tab} onOpen={setTab} />
      <Card class="mt-3" role="tabpanel" data-tab={tab}>
        {tab === 'board' && <BoardTab {...tabProps} />}
        {tab === 'game' && <GameTab {...tabProps} timeControlLabels={timeControlLabels} />}
        {tab === 'sound' && <SoundTab {...tabProps} />}
        {tab === 'coach' && <CoachTab {...tabProps} apiKey={apiKey} onApiKey={onApiKey} />}
        {tab === 'data' && (
          <>
            <ConnectionSection
              {...tabProps}
              serverAddress={library.serverBase.value}
              online={online}
            />
            <hr class="my-5 border-white/10" />
          </>
        )}
        {tab === 'data' && (
          <DataTab
            desktop={platform.desktop}
            actions={actions}
            job={dataJob.value}
            message={dataMessage.value}
          />
        )}
      </Card>
    </div>
  );
}
