import { Radar, Search } from 'lucide-preact';
import { Button } from '../ui/Button';
import { Card } from '../ui/Card';
import { TextInput } from '../ui/TextInput';

export interface SearchCardProps {
  name: string;
  loading: boolean;
  error: string | null;
  onName: (name: string) => void;
  onLoad: () => void;
}

export function SearchCard({ name, loading, error, onName, onLoad }: SearchCardProps) {
  return (
    <Card data-testid="scan-search">
      <h1 class="flex items-center gap-2 text-lg font-black text-zinc-100">
        <Radar size={22} class="text-emerald-400" aria-hidden />
        Liaison Chess.com & Diagnostic Multi-Parties
      </h1>
      <p class="mt-1 text-sm text-zinc-400">
        Entre ton pseudo Chess.com (ou celui d'un ami / futur adversaire) pour charger ses parties
        en 1 clic ou analyser ses forces et faiblesses récurrentes avec Stockfish.
      </p>
      <div class="mt-4 flex flex-col gap-2 sm:flex-row">
        <label class="relative flex-1">
          <Search
            size={16}
            class="pointer-events-none absolute top-1/2 left-3 -translate-y-1/2 text-zinc-500"
            aria-hidden
          />
          <TextInput
            value={name}
            onInput={onName}
            placeholder="Pseudo Chess.com (ex: Hikaru, GothamChess, ton pseudo...)"
            aria-label="Pseudo Chess.com"
            maxLength={40}
            autoComplete="off"
            spellcheck={false}
            class="pl-9"
            onKeyDown={(e) => {
              if (e.key === 'Enter') onLoad();
            }}
          />
        </label>
        <Button class="shrink-0" kind="emerald" disabled={loading} onClick={onLoad}>
          {loading ? 'Chargement...' : 'Charger le Profil & Parties'}
        </Button>
      </div>
      {error && (
        <div
          role="alert"
          class="mt-3 rounded-xl border border-red-800/60 bg-red-950/50 px-3 py-2 text-sm text-red-200"
        >
          {error}
        </div>
      )}
    </Card>
  );
}
