import { signal } from '@preact/signals';

export interface CoachMessage {
  role: 'user' | 'coach';
  text: string;
}

/**
 * The coach conversation's state. The dialogue itself arrives with the coach panel;
 * the main view already needs to reset it when another game or position is opened.
 */
export class CoachController {
  readonly messages = signal<readonly CoachMessage[]>([]);
  readonly waiting = signal(false);
  /** Bumped on every reset so an answer to an older question can be recognised and dropped. */
  readonly requestCounter = signal(0);

  resetConversation(): void {
    this.messages.value = [];
    this.waiting.value = false;
    this.requestCounter.value += 1;
  }
}
