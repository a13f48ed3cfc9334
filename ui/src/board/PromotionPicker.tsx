import { useEffect, useRef } from 'preact/hooks';
import { PROMOTION_CHOICES, type PromotionPiece } from './promotion';

interface Props {
  color: 'white' | 'black';
  onChoose: (piece: PromotionPiece) => void;
  onCancel: () => void;
}

/** Covers the board; a click on the dimmed layer outside the card, or Escape, cancels. */
export function PromotionPicker({ color, onChoose, onCancel }: Props) {
  const first = useRef<HTMLButtonElement>(null);
  // The queen is the usual choice: Enter takes it at once.
  useEffect(() => first.current?.focus(), []);
  return (
    <div
      class="pf-promotion absolute inset-0 z-30 flex items-center justify-center rounded-[inherit] bg-black/65 backdrop-blur-[2px]"
      onClick={(e) => {
        if (e.target === e.currentTarget) onCancel();
      }}
      onKeyDown={(e) => {
        if (e.key === 'Escape') onCancel();
      }}
    >
      <div
        role="dialog"
        aria-label="Choisir la pièce de promotion"
        class="rounded-2xl border border-white/10 bg-zinc-900 p-4 shadow-2xl"
      >
        <div class="mb-3 text-center text-sm font-semibold text-zinc-100">
          Choisir la pièce de promotion
        </div>
        <div class="flex gap-2">
          {PROMOTION_CHOICES.map((choice) => (
            <button
              key={choice.id}
              ref={choice.id === 'q' ? first : undefined}
              type="button"
              class="flex w-20 flex-col items-center gap-1 rounded-xl bg-zinc-800 px-2 py-2 text-zinc-100 hover:bg-zinc-700 focus:outline-none focus-visible:ring-2 focus-visible:ring-amber-400"
              onClick={() => onChoose(choice.id)}
            >
              <span class="text-5xl leading-none" aria-hidden="true">
                {color === 'white' ? choice.white : choice.black}
              </span>
              <span class="text-xs font-medium">{choice.label}</span>
            </button>
          ))}
        </div>
      </div>
    </div>
  );
}
