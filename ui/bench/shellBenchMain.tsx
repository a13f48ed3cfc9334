// The page's own start-up (store preload, then the main view), with a handle for the
// benchmark driver: the app controller and the two ways of writing the library.
import '../src/styles.css';
import type { Signal } from '@preact/signals';
import { render } from 'preact';
import { AppController } from '../src/app/appController';
import { SAVED_GAMES_KEY, type SavedGame } from '../src/savedGames/library';
import { MainView } from '../src/app/MainView';
import {
  loadLateDocuments,
  preloadStore,
  whenWritesSettled,
  writeValue,
} from '../src/platform/store';

declare global {
  interface Window {
    __pfBench?: {
      app: AppController;
      upsert(record: SavedGame): void;
      naiveUpsert(record: SavedGame): void;
      viewOnly(record: SavedGame): void;
      settled(): Promise<void>;
    };
  }
}

// Marks for the start-up breakdown: documents read, state built (library parsed), first render.
performance.mark('pf-start');
void preloadStore()
  .then(() => {
    performance.mark('pf-preloaded');
    const app = new AppController();
    performance.mark('pf-state');
    render(<MainView app={app} />, document.getElementById('root')!);
    performance.mark('pf-rendered');
    return loadLateDocuments().then(() => ({ app }));
  })
  .then(({ app }) => {
    // The library arrives after the first paint; the update cycles run on the full list.
    const games = app.library.games as Signal<readonly SavedGame[]>;
    window.__pfBench = {
      app,
      upsert: (record) => void app.library.upsertGames([record]),
      // Rewrites the whole list from scratch, as a straightforward implementation would.
      naiveUpsert: (record) => {
        const list = [record, ...games.value.filter((g) => g.id !== record.id)];
        list.sort((a, b) => (b.timestamp ?? 0) - (a.timestamp ?? 0));
        writeValue(SAVED_GAMES_KEY, list);
        games.value = list;
      },
      // The same new list on screen without any storage: what the views alone cost.
      viewOnly: (record) => {
        games.value = [record, ...games.value.filter((g) => g.id !== record.id)];
      },
      // Writes handed to the host, then two frames so rendering is done too.
      settled: async () => {
        await whenWritesSettled();
        await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      },
    };
  });
