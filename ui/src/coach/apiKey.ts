import { signal } from '@preact/signals';

/**
 * The player's own key for the cloud coach. Memory only: empty at every start, never stored,
 * backed up or logged, and sent nowhere but to the configured cloud address.
 */
export const coachApiKey = signal('');
