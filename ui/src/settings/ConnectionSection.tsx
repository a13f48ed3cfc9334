import { Wifi, WifiOff } from 'lucide-preact';
import { Field } from '../ui/Field';
import { TextInput } from '../ui/TextInput';
import { serverUrlFromField } from './settingsText';
import type { TabProps } from './tabProps';

export const OFFLINE_TEXT =
  "Hors-ligne, tout le reste fonctionne : parties contre les bots, analyse et bilan avec Stockfish, coach local, Mes parties. Seuls les salles en ligne, l'import Chess.com et le coach du serveur ont besoin du serveur.";

export interface ConnectionSectionProps extends TabProps {
  /** The server address in use: the setting, else the automatic one. */
  serverAddress: string;
  /** The companion server answered its last health check. */
  online: boolean;
}

/** "Connexion": the companion server's address and whether it answers. */
export function ConnectionSection({
  updateSettings: set,
  serverAddress,
  online,
}: ConnectionSectionProps) {
  return (
    <section
      class="flex flex-col gap-3"
      aria-labelledby="pf-connection-title"
      data-testid="connection"
    >
      <h2 id="pf-connection-title" class="text-base font-bold text-zinc-100">
        Connexion
      </h2>
      <p
        class={`flex items-start gap-2 text-sm ${online ? 'text-emerald-300' : 'text-red-300'}`}
        data-testid="connection-status"
      >
        {online ? (
          <Wifi size={16} aria-hidden class="mt-0.5 shrink-0" />
        ) : (
          <WifiOff size={16} aria-hidden class="mt-0.5 shrink-0" />
        )}
        <span>
          {online ? 'Le serveur PawnForge répond.' : 'Le serveur PawnForge ne répond pas.'}
        </span>
      </p>
      {!online && <p class="text-sm text-zinc-300">{OFFLINE_TEXT}</p>}
      <Field label="Serveur PawnForge">
        <TextInput
          class="font-mono"
          value={serverAddress}
          spellcheck={false}
          autoComplete="off"
          onInput={(text) => set({ serverUrl: serverUrlFromField(text) })}
        />
      </Field>
    </section>
  );
}
