import { Send, Sparkles } from 'lucide-preact';
import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { Button } from '../ui/Button';
import { TextInput } from '../ui/TextInput';
import type { CoachController } from '../coach/coachController';
import { KNOWN_LIST_TITLE } from '../coach/factsCoach';
import { frenchSpaces } from '../coach/frenchText';
import { KNOWN_QUESTIONS } from '../coach/intent';
import { COACH_EMPTY_TEXT } from '../coach/suggestions';

const KNOWN_LIST_MARK = frenchSpaces(KNOWN_LIST_TITLE);

export const QUESTION_FIELD_LIMIT = 500;

/**
 * The coach chat, for any screen that shows a board:
 * - `conversation`: the app's coach conversation (messages and waiting flag are read here);
 * - `suggestions`: the questions offered as chips (see `COACH_SUGGESTIONS`), replaced by the
 *   questions the coach understands after an answer to one it did not;
 * - `onAsk`: runs one turn with the trimmed, non-empty question (the app's
 *   `askCoachQuestion`); never called while an answer is awaited.
 */
export interface CoachChatProps {
  conversation: Pick<CoachController, 'messages' | 'waiting'>;
  suggestions: readonly string[];
  onAsk: (question: string) => void;
}

export function CoachChat({ conversation, suggestions, onAsk }: CoachChatProps) {
  const messages = conversation.messages.value;
  const waiting = conversation.waiting.value;
  const [draft, setDraft] = useState('');
  const last = messages[messages.length - 1];
  const chips =
    last?.role === 'coach' && last.text.includes(KNOWN_LIST_MARK) ? KNOWN_QUESTIONS : suggestions;
  const box = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    const el = box.current;
    if (el) el.scrollTop = el.scrollHeight;
  }, [messages, waiting]);

  const ask = (text: string) => {
    const q = text.trim();
    if (q === '' || waiting) return false;
    onAsk(q);
    return true;
  };
  const send = () => {
    if (ask(draft)) setDraft('');
  };

  return (
    <div class="flex flex-col gap-3" data-testid="coach-chat">
      <div
        ref={box}
        class="flex max-h-64 flex-col gap-2 overflow-y-auto rounded-xl bg-zinc-950/40 p-3"
        data-testid="coach-messages"
      >
        {messages.length === 0 && <p class="text-sm text-zinc-500">{COACH_EMPTY_TEXT}</p>}
        {messages.map((m, i) => (
          <p
            key={i}
            data-role={m.role}
            class={`max-w-[85%] rounded-xl px-3 py-2 text-sm whitespace-pre-line ${
              m.role === 'player'
                ? 'self-end bg-amber-500/10 text-amber-50'
                : 'self-start bg-zinc-800 text-zinc-100'
            }`}
          >
            {m.text}
          </p>
        ))}
        {waiting && <p class="animate-pulse text-sm text-zinc-400">Le coach réfléchit...</p>}
      </div>
      <div class="flex flex-wrap gap-2">
        {chips.map((s) => (
          <button
            key={s}
            type="button"
            disabled={waiting}
            onClick={() => ask(s)}
            class="inline-flex items-center gap-1 rounded-full border border-amber-500/30 bg-amber-500/5 px-2.5 py-1 text-xs text-amber-200 enabled:hover:bg-amber-500/15 disabled:cursor-not-allowed disabled:opacity-40"
          >
            <Sparkles size={12} aria-hidden />
            {s}
          </button>
        ))}
      </div>
      <div class="flex gap-2">
        <TextInput
          value={draft}
          onInput={setDraft}
          maxLength={QUESTION_FIELD_LIMIT}
          placeholder="Ta question au coach..."
          aria-label="Ta question au coach"
          onKeyDown={(e) => {
            if (e.key === 'Enter') {
              e.preventDefault();
              send();
            }
          }}
        />
        <Button
          kind="primary"
          title="Envoyer"
          aria-label="Envoyer"
          disabled={waiting}
          onClick={send}
          icon={<Send size={16} aria-hidden />}
        />
      </div>
    </div>
  );
}
