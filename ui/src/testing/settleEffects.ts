import { afterAll } from 'vitest';

// Preact runs effects after paint, with a 100 ms timer as fallback. A file whose last render
// is that close to its end would see the timer fire after the page environment is torn down,
// calling a cancelAnimationFrame that no longer exists: let it fire first.
afterAll(() => new Promise<void>((done) => setTimeout(done, 150)));
