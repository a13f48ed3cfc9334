import { X } from 'lucide-preact';
import type { BotGameController } from './botGameController';

/** Why a stored bot game could not be resumed, above the screen that offered it. */
export function ResumeErrorNotice({ bot }: { bot: BotGameController }) {
  const message = bot.resumeError.value;
  if (!message) return null;
  return (
    <div class="mx-auto w-full max-w-5xl px-4 pt-4">
      <div
        role="alert"
        class="flex items-center justify-between gap-3 rounded-xl border border-red-800/60 bg-red-950/50 px-4 py-3 text-sm text-red-200"
      >
        <span>{message}</span>
        <button
          type="button"
          title="Fermer"
          class="rounded-lg p-1 text-red-300 hover:bg-red-900/50"
          onClick={() => (bot.resumeError.value = null)}
        >
          <X size={16} aria-hidden />
        </button>
      </div>
    </div>
  );
}
