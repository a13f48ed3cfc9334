import { X } from 'lucide-preact';
import { Fragment } from 'preact';
import { useLayoutEffect, useRef } from 'preact/hooks';
import { BOARD_KEY_HELP } from './boardKeys';

/** The "?" card: the board screen's keys. Escape, the close button or a click outside close it. */
export function KeyHelpCard({ onClose, steps }: { onClose: () => void; steps: boolean }) {
  const close = useRef<HTMLButtonElement>(null);
  useLayoutEffect(() => close.current?.focus(), []);
  const rows = steps ? BOARD_KEY_HELP : BOARD_KEY_HELP.filter(([k]) => k === 'F' || k === '?');
  return (
    <div
      class="fixed inset-0 z-50 flex items-center justify-center bg-black/60 p-4 backdrop-blur-sm"
      onClick={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
      onKeyDown={(e) => {
        e.stopPropagation();
        if (e.key === 'Escape' || e.key === '?') {
          e.preventDefault();
          onClose();
        } else if (e.key === 'Tab') {
          e.preventDefault();
        }
      }}
      data-testid="key-help"
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="pf-key-help-title"
        class="relative w-full max-w-sm rounded-2xl border border-white/10 bg-[#18181b] p-6 shadow-2xl"
      >
        <button
          ref={close}
          type="button"
          title="Fermer"
          class="absolute top-3 right-3 rounded-lg p-1.5 text-zinc-400 hover:bg-zinc-800 hover:text-zinc-100"
          onClick={onClose}
        >
          <X size={18} aria-hidden />
        </button>
        <h2 id="pf-key-help-title" class="mb-4 text-base font-bold text-zinc-100">
          Raccourcis clavier
        </h2>
        <dl class="grid grid-cols-[auto_1fr] gap-x-4 gap-y-2 text-sm">
          {rows.map(([keys, what]) => (
            <Fragment key={keys}>
              <dt class="font-mono font-semibold whitespace-nowrap text-amber-400">{keys}</dt>
              <dd class="text-zinc-300">{what}</dd>
            </Fragment>
          ))}
        </dl>
      </div>
    </div>
  );
}
