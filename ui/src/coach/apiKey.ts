import { signal } from '@preact/signals';

/**
 * The cloud coach's API key, typed by the user and held in memory only: it starts empty at
 * every start of the program, is never stored, backed up, logged or put in a message, and is
 * sent only to the configured cloud address. Serialising the holder gives nothing.
 */
export class CoachApiKey {
  readonly #key = signal('');

  /** The key (reactive when read during a render). */
  get value(): string {
    return this.#key.value;
  }

  set(key: string): void {
    this.#key.value = key;
  }

  toJSON(): undefined {
    return undefined;
  }

  toString(): string {
    return this.#key.peek() ? '[clé API masquée]' : '';
  }
}
