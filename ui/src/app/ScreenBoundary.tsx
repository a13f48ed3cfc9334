// A screen that fails to draw shows a message in its own place; the header and the navigation
// around it keep working.
import { Component, type ComponentChildren } from 'preact';
import { House, RotateCcw } from 'lucide-preact';
import { Button } from '../ui/Button';
import { Card } from '../ui/Card';

export interface ScreenBoundaryProps {
  /** Leaves the failed view (for a screen: goes to the home screen). */
  onLeave: () => void;
  /** The leaving button's text. */
  leaveLabel?: string;
  children?: ComponentChildren;
}

interface State {
  error: unknown;
}

export class ScreenBoundary extends Component<ScreenBoundaryProps, State> {
  override state: State = { error: null };

  static override getDerivedStateFromError(error: unknown): State {
    return { error: error ?? new Error('unknown') };
  }

  override componentDidCatch(error: unknown) {
    console.error('Écran en échec :', error);
  }

  override render() {
    if (this.state.error === null) return this.props.children;
    const retry = () => this.setState({ error: null });
    const leave = () => {
      retry();
      this.props.onLeave();
    };
    return (
      <div class="mx-auto w-full max-w-3xl px-4 py-6" role="alert">
        <Card>
          <h1 class="text-xl font-bold text-zinc-100">Cet écran n'a pas pu s'afficher.</h1>
          <p class="mt-2 text-sm text-zinc-400">
            Une donnée inattendue l'en a empêché. Tes parties et tes réglages ne sont pas modifiés.
          </p>
          <div class="mt-4 flex flex-wrap gap-2">
            <Button kind="primary" icon={<House size={16} />} onClick={leave}>
              {this.props.leaveLabel ?? "Retour à l'accueil"}
            </Button>
            <Button icon={<RotateCcw size={16} />} onClick={retry}>
              Réessayer
            </Button>
          </div>
        </Card>
      </div>
    );
  }
}
