// Screens loaded the first time they are shown, so the home screen paints without the board,
// the engine panels and the rest. A part that cannot be loaded (a damaged or missing file)
// says so in French and can be tried again, instead of leaving a blank screen.
import type { ComponentType } from 'preact';
import { useEffect, useState } from 'preact/hooks';
import { Button } from '../ui/Button';
import { Card } from '../ui/Card';

export const LOAD_FAILURE_TITLE = 'Chargement impossible';
export const LOAD_FAILURE_TEXT =
  "Cette partie de PawnForge n'a pas pu être chargée. Réessaie ; si cela continue, relance l'application.";

function LoadFailure({ onRetry }: { onRetry: () => void }) {
  return (
    <div class="mx-auto w-full max-w-3xl px-4 py-6" role="alert">
      <Card>
        <h1 class="text-xl font-bold text-zinc-100">{LOAD_FAILURE_TITLE}</h1>
        <p class="mt-2 text-sm text-zinc-400">{LOAD_FAILURE_TEXT}</p>
        <Button class="mt-4" onClick={onRetry}>
          Réessayer
        </Button>
      </Card>
    </div>
  );
}

function Loading() {
  return <p class="px-4 py-6 text-center text-sm text-zinc-400">Chargement…</p>;
}

/** A component whose code arrives from `load` the first time it is drawn. */
export function lazyView<P extends object>(
  load: () => Promise<ComponentType<P>>,
): ComponentType<P> & { preload(): Promise<unknown> } {
  let loaded: ComponentType<P> | null = null;
  let pending: Promise<ComponentType<P>> | null = null;
  const get = (): Promise<ComponentType<P>> =>
    (pending ??= load().then(
      (component) => (loaded = component),
      (err: unknown) => {
        pending = null; // the next attempt loads again
        throw err;
      },
    ));

  function LazyView(props: P) {
    const [failed, setFailed] = useState(false);
    // The view, once this instance has seen it arrive. The module may arrive between the
    // drawing and the effect (an earlier visit started the load), so the effect waits on the
    // load itself: the screen asked for never stays on its wait text.
    const [shown, setShown] = useState<ComponentType<P> | null>(() => loaded);
    const [attempt, setAttempt] = useState(0);
    const View = loaded ?? shown;
    useEffect(() => {
      if (shown) return;
      let live = true;
      get().then(
        (component) => live && setShown(() => component),
        (err: unknown) => {
          console.error('Chargement impossible', err);
          if (live) setFailed(true);
        },
      );
      return () => {
        live = false;
      };
    }, [attempt, shown]);
    if (View) return <View {...props} />;
    if (failed) {
      return (
        <LoadFailure
          onRetry={() => {
            setFailed(false);
            setAttempt((n) => n + 1);
          }}
        />
      );
    }
    return <Loading />;
  }
  return Object.assign(LazyView, { preload: () => get().catch(() => undefined) });
}
