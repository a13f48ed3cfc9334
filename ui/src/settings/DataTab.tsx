import { Download, RotateCcw, Trash2, Upload } from 'lucide-preact';
import { useRef } from 'preact/hooks';
import { APP_VERSION } from '../server/client';
import { Button } from '../ui/Button';
import type { DataActions } from './dataActions';
import { PROJECT_ADDRESS } from './settingsText';

export interface DataTabProps {
  desktop: boolean;
  actions: DataActions;
  /** A backup, restore or deletion is under way: its progress text. */
  job: string | null;
  message: string | null;
}

export function DataTab({ desktop, actions, job, message }: DataTabProps) {
  const chooser = useRef<HTMLInputElement>(null);
  const busy = job !== null;
  const status = job ?? message;
  return (
    <div class="flex flex-col gap-4">
      <p class="text-sm text-zinc-300">
        Parties, profil et réglages sont enregistrés sur cet appareil. La sauvegarde te permet de
        les garder dans un fichier ou de les transférer sur un autre PC.
        {desktop && ' Elle va dans Documents, dossier PawnForge/Sauvegardes.'}
      </p>
      <div class="flex flex-wrap gap-2">
        <Button
          kind="primary"
          disabled={busy}
          icon={<Download size={16} aria-hidden />}
          onClick={() => void actions.backupNow()}
        >
          {desktop ? 'Sauvegarder maintenant' : 'Télécharger ma sauvegarde'}
        </Button>
        <Button
          disabled={busy}
          icon={<Upload size={16} aria-hidden />}
          onClick={() => chooser.current?.click()}
        >
          Restaurer une sauvegarde
        </Button>
        <input
          ref={chooser}
          type="file"
          accept=".json,application/json"
          class="hidden"
          data-testid="restore-file"
          onChange={(e) => {
            const input = e.currentTarget;
            const file = input.files?.[0];
            // Cleared so that choosing the same file again still reports it.
            input.value = '';
            if (file) void actions.restore(file);
          }}
        />
      </div>
      <div class="flex flex-wrap gap-2 border-t border-white/10 pt-4">
        <Button
          disabled={busy}
          icon={<RotateCcw size={16} aria-hidden />}
          onClick={actions.resetDefaults}
        >
          Réglages par défaut
        </Button>
        <Button
          kind="danger"
          disabled={busy}
          icon={<Trash2 size={16} aria-hidden />}
          onClick={() => void actions.deleteAll()}
        >
          Supprimer toutes mes parties
        </Button>
      </div>
      <p class="text-xs text-zinc-500">
        Version {APP_VERSION}. Confidentialité et licences :{' '}
        <a
          href={PROJECT_ADDRESS}
          target="_blank"
          rel="noopener noreferrer"
          class="underline hover:text-zinc-300"
        >
          {PROJECT_ADDRESS}
        </a>
      </p>
      <p
        class="text-sm break-words text-amber-400 empty:hidden"
        role="status"
        data-testid="settings-status"
      >
        {status}
      </p>
    </div>
  );
}
