import { batch, signal } from '@preact/signals';
import { CoachConversation, type CoachMessage } from './conversation';

export type { CoachMessage } from './conversation';

/**
 * The coach conversation held by the main view for the life of the page, mirrored in
 * signals for the chat view. `requestCounter` moves on at every reset, so an answer to a
 * question asked before it is dropped.
 */
export class CoachController {
  readonly messages = signal<readonly CoachMessage[]>([]);
  readonly waiting = signal(false);
  readonly requestCounter = signal(0);
  private readonly conversation = new CoachConversation();

  constructor() {
    this.conversation.subscribe((s) =>
      batch(() => {
        this.messages.value = s.messages;
        this.waiting.value = s.waiting;
      }),
    );
  }

  resetConversation(): void {
    this.requestCounter.value += 1;
    this.conversation.reset();
  }

  /** One turn; `answer` gets the history before this question and yields the coach's text. */
  ask(question: string, answer: Parameters<CoachConversation['ask']>[1]): Promise<void> {
    return this.conversation.ask(question, answer);
  }
}
