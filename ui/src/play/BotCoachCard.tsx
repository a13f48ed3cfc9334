import { MessageCircle } from 'lucide-preact';
import { CoachChat, type CoachChatProps } from '../board/CoachChat';
import { COACH_SUGGESTIONS } from '../coach/suggestions';
import { Card } from '../ui/Card';

/** "Demander au coach" beside the bot game: the app's coach conversation about the board. */
export function BotCoachCard({ conversation, onAsk }: Omit<CoachChatProps, 'suggestions'>) {
  return (
    <Card class="flex flex-col gap-3" data-testid="bot-coach">
      <h2 class="flex items-center gap-2 text-base font-bold text-zinc-100">
        <MessageCircle size={18} class="text-amber-400" aria-hidden />
        Demander au coach
      </h2>
      <CoachChat
        conversation={conversation}
        suggestions={COACH_SUGGESTIONS.bot_game}
        onAsk={onAsk}
      />
    </Card>
  );
}
