import './styles.css';
import { render } from 'preact';
import { isDesktop } from './platform/bridge';
import { preloadStore } from './platform/store';
import { MainView } from './app/MainView';

// Set before anything is drawn: the desktop window's fonts depend on it.
document.documentElement.dataset.shell = isDesktop ? 'desktop' : 'web';

// The store is read once before the first render so every screen starts from stored data.
void preloadStore().then(() => {
  const root = document.getElementById('root');
  if (root) render(<MainView />, root);
});
