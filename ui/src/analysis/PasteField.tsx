import { ClipboardPaste } from 'lucide-preact';
import { Button } from '../ui/Button';
import { INPUT_CLASS } from '../ui/inputStyle';

export interface PasteFieldProps {
  value: string;
  onInput: (text: string) => void;
  /** Called with the text when it is not blank. */
  onSubmit: (text: string) => void;
}

/** The entry card's field: a PGN or a FEN pasted by hand, opened with "Analyser" or Ctrl+Entrée. */
export function PasteField({ value, onInput, onSubmit }: PasteFieldProps) {
  const submit = () => {
    if (value.trim() !== '') onSubmit(value);
  };
  return (
    <div class="flex flex-col gap-2" data-testid="paste-field">
      {/* Several lines: a pasted PGN keeps its line breaks (tags one per line). */}
      <textarea
        value={value}
        onInput={(e) => onInput(e.currentTarget.value)}
        placeholder="Coller un PGN ou une position FEN"
        aria-label="Coller un PGN"
        rows={3}
        spellcheck={false}
        class={`${INPUT_CLASS} min-h-16 resize-y font-mono text-xs`}
        onKeyDown={(e) => {
          if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) {
            e.preventDefault();
            submit();
          }
        }}
      />
      <Button
        class="w-full"
        icon={<ClipboardPaste size={16} aria-hidden />}
        disabled={value.trim() === ''}
        onClick={submit}
      >
        Coller un PGN
      </Button>
    </div>
  );
}
