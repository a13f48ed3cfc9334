import { MessageCircle } from 'lucide-preact';
import { Card } from '../ui/Card';

/** "Demander au coach" beside the bot game. */
export function BotCoachCard() {
  return (
    <Card class="flex flex-col gap-2" data-testid="bot-coach">
      <h2 class="flex items-center gap-2 text-base font-bold text-zinc-100">
        <MessageCircle size={18} class="text-amber-400" aria-hidden />
        Demander au coach
      </h2>
      <p class="text-sm text-zinc-400">Cet écran arrive bientôt.</p>
    </Card>
  );
}
