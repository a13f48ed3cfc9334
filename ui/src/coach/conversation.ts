import { failureText } from '../common/failureText';
import type { CoachHistoryEntry } from './prompt';

export type CoachMessage = CoachHistoryEntry;

export interface ConversationState {
  messages: readonly CoachMessage[];
  waiting: boolean;
}

const HISTORY_MESSAGES = 4;
export const NO_ANSWER = 'Le coach ne répond pas.';

/**
 * The coach chat: messages, a waiting flag and a counter that makes a pending answer from
 * before a reset harmless. The view subscribes and mirrors the state.
 */
export class CoachConversation {
  private state: ConversationState = { messages: [], waiting: false };
  private counter = 0;
  private readonly listeners = new Set<(s: ConversationState) => void>();

  get messages(): readonly CoachMessage[] {
    return this.state.messages;
  }

  get waiting(): boolean {
    return this.state.waiting;
  }

  subscribe(listener: (s: ConversationState) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private set(next: Partial<ConversationState>): void {
    this.state = { ...this.state, ...next };
    for (const l of this.listeners) l(this.state);
  }

  reset(): void {
    this.counter++;
    this.set({ messages: [], waiting: false });
  }

  /**
   * Runs one turn. `answer` gets the history (the last messages before this question) and
   * yields the coach's text; a failure becomes the coach's reply.
   */
  async ask(
    question: string,
    answer: (history: readonly CoachHistoryEntry[]) => Promise<string>,
  ): Promise<void> {
    // The panel takes no new question while one is awaited.
    if (this.state.waiting) return;
    const c = this.counter;
    const history = this.state.messages.slice(-HISTORY_MESSAGES);
    this.set({
      messages: [...this.state.messages, { role: 'player', text: question }],
      waiting: true,
    });
    let reply: string;
    try {
      reply = await answer(history);
    } catch (e) {
      reply = failureText(e, NO_ANSWER) || NO_ANSWER;
    }
    if (this.counter !== c) return;
    this.set({
      messages: [...this.state.messages, { role: 'coach', text: reply }],
      waiting: false,
    });
  }
}
