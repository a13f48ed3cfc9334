import './styles.css';
import { render } from 'preact';
import { preloadStore } from './platform/store';
import { MainView } from './app/MainView';

// The store is read once before the first render so every screen starts from stored data.
void preloadStore().then(() => {
  const root = document.getElementById('root');
  if (root) render(<MainView />, root);
});
