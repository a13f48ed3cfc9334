// The app's own yes/no question. The webview's confirm() shows an English box titled with the
// page's address; this one speaks French, looks like the rest of the app and is answered
// with the keyboard: Enter confirms, Escape cancels, Tab stays inside the dialog.
import { render } from 'preact';
import { useLayoutEffect, useRef } from 'preact/hooks';
import { Button } from './Button';

export interface ConfirmRequest {
  /** The question, shown as the dialog's title. */
  message: string;
  /** A sentence under the question. */
  detail?: string;
  /** Label of the button that says yes ("Confirmer" by default). */
  confirmLabel?: string;
  cancelLabel?: string;
  /** The yes button is drawn as a danger button (deleting, resigning...). */
  destructive?: boolean;
}

/** Any function that asks a yes/no question; the page's dialog or a test's answer. */
export type Confirm = (message: string) => boolean | Promise<boolean>;

const FOCUSABLE =
  'button:not([disabled]), [href], input, select, textarea, [tabindex]:not([tabindex="-1"])';

export function ConfirmDialog({
  request,
  onAnswer,
}: {
  request: ConfirmRequest;
  onAnswer: (yes: boolean) => void;
}) {
  const box = useRef<HTMLDivElement>(null);
  const yes = useRef<HTMLButtonElement>(null);
  useLayoutEffect(() => {
    yes.current?.focus();
  }, []);
  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      onAnswer(false);
    } else if (e.key === 'Enter') {
      // Enter on the cancel button cancels, as a click on it would.
      const cancel = (e.target as HTMLElement | null)?.dataset?.answer === 'no';
      e.preventDefault();
      e.stopPropagation();
      onAnswer(!cancel);
    } else if (e.key === 'Tab') {
      const items = Array.from(box.current?.querySelectorAll<HTMLElement>(FOCUSABLE) ?? []);
      if (items.length === 0) return;
      const first = items[0];
      const last = items[items.length - 1];
      const active = document.activeElement;
      if (e.shiftKey && (active === first || !box.current?.contains(active))) {
        e.preventDefault();
        last.focus();
      } else if (!e.shiftKey && (active === last || !box.current?.contains(active))) {
        e.preventDefault();
        first.focus();
      }
    } else {
      // Keys meant for the screen behind (arrows on the board...) stop here.
      e.stopPropagation();
    }
  };
  return (
    <div
      class="fixed inset-0 z-[60] flex items-center justify-center bg-black/60 p-4 backdrop-blur-sm"
      data-testid="confirm-dialog"
      onClick={(e) => {
        if (e.target === e.currentTarget) onAnswer(false);
      }}
      onKeyDown={onKeyDown}
    >
      <div
        ref={box}
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="pf-confirm-title"
        aria-describedby={request.detail ? 'pf-confirm-detail' : undefined}
        class="w-full max-w-sm rounded-2xl border border-white/10 bg-[#18181b] p-6 shadow-2xl"
      >
        <h2 id="pf-confirm-title" class="text-base font-bold text-zinc-100">
          {request.message}
        </h2>
        {request.detail && (
          <p id="pf-confirm-detail" class="mt-2 text-sm text-zinc-400">
            {request.detail}
          </p>
        )}
        <div class="mt-5 flex justify-end gap-2">
          <Button data-answer="no" onClick={() => onAnswer(false)}>
            {request.cancelLabel ?? 'Annuler'}
          </Button>
          <button
            ref={yes}
            type="button"
            data-answer="yes"
            onClick={() => onAnswer(true)}
            class={`inline-flex items-center justify-center gap-2 rounded-xl px-3 py-2 text-sm transition-colors ${
              request.destructive
                ? 'border border-red-500/70 bg-red-600 font-bold text-white hover:bg-red-500'
                : 'bg-[#f59e0b] font-bold text-[#09090b] hover:bg-[#fbbf24]'
            }`}
          >
            {request.confirmLabel ?? 'Confirmer'}
          </button>
        </div>
      </div>
    </div>
  );
}

/**
 * Asks a question in the app's dialog and resolves with the answer (false when dismissed).
 * The dialog lives in a layer of its own above the page; focus returns where it was.
 */
export function askConfirm(request: ConfirmRequest | string): Promise<boolean> {
  const req = typeof request === 'string' ? { message: request } : request;
  const layer = document.createElement('div');
  document.body.appendChild(layer);
  const before = document.activeElement as HTMLElement | null;
  return new Promise((resolve) => {
    let done = false;
    const answer = (yes: boolean) => {
      if (done) return;
      done = true;
      render(null, layer);
      layer.remove();
      before?.focus?.();
      resolve(yes);
    };
    render(<ConfirmDialog request={req} onAnswer={answer} />, layer);
  });
}
