import { Button } from '../ui/Button';

export type DiagnosisSource = 'library' | 'chesscom';

const CHOICES: readonly { value: DiagnosisSource; label: string }[] = [
  { value: 'library', label: 'Bibliothèque' },
  { value: 'chesscom', label: 'Chess.com' },
];

/** "Source :" the player's library or a Chess.com account. */
export function SourceChoice(props: {
  source: DiagnosisSource;
  onSource: (s: DiagnosisSource) => void;
}) {
  return (
    <div class="flex items-center gap-2" role="group" aria-label="Source du diagnostic">
      <span class="text-sm text-zinc-400">Source :</span>
      {CHOICES.map((c) => (
        <Button
          key={c.value}
          kind={props.source === c.value ? 'emerald' : 'secondary'}
          aria-pressed={props.source === c.value}
          onClick={() => props.onSource(c.value)}
        >
          {c.label}
        </Button>
      ))}
    </div>
  );
}
