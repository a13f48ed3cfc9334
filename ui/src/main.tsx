import './styles.css';
import { render } from 'preact';
import { isDesktop } from './platform/bridge';
import { loadLateDocuments, preloadStore } from './platform/store';
import { MainView } from './app/MainView';

// Set before anything is drawn: the desktop window's fonts depend on it.
document.documentElement.dataset.shell = isDesktop ? 'desktop' : 'web';

// The small documents are read before the first render so every screen starts from them; the
// saved games are asked for once that first frame is on screen, and fill in when they arrive.
void preloadStore().then(() => {
  const root = document.getElementById('root');
  if (root) render(<MainView />, root);
  // The second frame's callback runs once the first one is on screen.
  requestAnimationFrame(() =>
    requestAnimationFrame(() => {
      performance.mark('pawnforge-first-frame');
      void loadLateDocuments();
    }),
  );
});
