// The profile screen's own state: the name typed for linking, the busy flag and the message.
import { signal } from '@preact/signals';
import { failureText } from '../common/failureText';

export const SERVER_UNREACHABLE =
  'Serveur PawnForge injoignable. Vérifie son adresse dans les paramètres.';

export function syncMessage(added: number): string {
  return added > 0 ? `${added} nouvelle(s) partie(s) enregistrée(s).` : 'Tout est déjà à jour.';
}

export class ProfileController {
  readonly typedName = signal('');
  readonly busy = signal(false);
  readonly message = signal<string | null>(null);
  private alive = true;

  constructor(private readonly sync: (username: string) => Promise<number>) {}

  /** "Lier", Enter in the name field and "Synchroniser". A blank name does nothing. */
  linkOrSync = async (username: string): Promise<void> => {
    const name = username.trim();
    if (name === '' || this.busy.peek()) return;
    this.busy.value = true;
    this.message.value = null;
    try {
      const added = await this.sync(name);
      if (this.alive) this.message.value = syncMessage(added);
    } catch (e) {
      if (this.alive)
        this.message.value = failureText(e, SERVER_UNREACHABLE) || 'Synchronisation impossible.';
    } finally {
      if (this.alive) this.busy.value = false;
    }
  };

  /** The screen is gone: a late answer has nobody to tell (the sync itself still lands). */
  dispose(): void {
    this.alive = false;
  }
}
