import { Download } from 'lucide-preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { checkForUpdate, installUpdate, type UpdateOffer } from '../platform/updater';
import { Button } from '../ui/Button';
import { percentText } from '../common/percentText';

/** The button's text: the action, then the download's progress while working. */
export function installLabel(working: boolean, percent: number | null): string {
  if (!working) return 'Installer et redémarrer';
  return percent === null ? 'Téléchargement...' : percentText(percent, 0);
}

/** "Mise à jour impossible : …" with an error's message or, for anything else, its text. */
export function failureText(error: unknown): string {
  return `Mise à jour impossible : ${error instanceof Error ? error.message : String(error)}`;
}

/**
 * Offers a newer release at the top of the home screen. Checks each time it is shown; shows
 * nothing without an offer (web mode, nothing newer, or a failed check).
 */
export function UpdateBanner() {
  const [offer, setOffer] = useState<UpdateOffer | null>(null);
  const [percent, setPercent] = useState<number | null>(null);
  const [working, setWorking] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const shown = useRef(true);

  useEffect(() => {
    shown.current = true;
    void checkForUpdate().then((found) => {
      if (shown.current) setOffer(found);
    });
    return () => {
      shown.current = false;
    };
  }, []);

  if (!offer) return null;

  const install = async () => {
    setWorking(true);
    setError(null);
    setPercent(null);
    try {
      await installUpdate(offer, (p) => {
        if (shown.current) setPercent(p);
      });
    } catch (e) {
      if (!shown.current) return;
      setError(failureText(e));
      setWorking(false);
    }
  };

  return (
    <section
      class="rounded-2xl border border-amber-500/70 bg-amber-500/5 p-5"
      data-testid="update-banner"
      aria-label="Mise à jour"
    >
      <h2 class="font-bold text-amber-400">Mise à jour {offer.version} disponible</h2>
      {offer.body && (
        <p class="mt-2 max-h-32 overflow-y-auto whitespace-pre-wrap text-sm text-zinc-300">
          {offer.body}
        </p>
      )}
      {error && (
        <p role="alert" class="mt-2 text-sm text-red-400">
          {error}
        </p>
      )}
      <Button
        kind="primary"
        class="mt-4"
        icon={<Download size={16} aria-hidden />}
        disabled={working}
        onClick={() => void install()}
      >
        {installLabel(working, percent)}
      </Button>
    </section>
  );
}
