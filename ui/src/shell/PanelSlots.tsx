import { ChevronLeft, ChevronRight, ChevronsLeft, ChevronsRight } from 'lucide-preact';
import type { AppController } from './controllers/app';
import { MoveList } from './MoveList';
import { Button } from './ui/Button';
import { Card } from './ui/Card';

// Places for the panels of the three board screens. Each shows the basics (moves, navigation,
// errors) until its full panel replaces it.

export function AnalysisPanelSlot({ app }: { app: AppController }) {
  const { analysis } = app;
  const node = analysis.current.value;
  const atStart = node.parentId === null;
  const atEnd = node.children.length === 0;
  return (
    <Card class="flex flex-col gap-3" data-testid="analysis-panel">
      {analysis.loading.value && (
        <p class="animate-pulse text-sm text-amber-400">Analyse de tous les coups en cours...</p>
      )}
      {analysis.error.value && <p class="text-sm text-red-400">{analysis.error.value}</p>}
      <div class="flex gap-2">
        <Button title="Début" disabled={atStart} onClick={() => analysis.goToStart()}>
          <ChevronsLeft size={16} aria-hidden />
        </Button>
        <Button
          title="Coup précédent (flèche gauche)"
          disabled={atStart}
          onClick={() => analysis.goBack()}
        >
          <ChevronLeft size={16} aria-hidden />
        </Button>
        <Button
          title="Coup suivant (flèche droite)"
          disabled={atEnd}
          onClick={() => analysis.goForward()}
        >
          <ChevronRight size={16} aria-hidden />
        </Button>
        <Button title="Fin" disabled={atEnd} onClick={() => analysis.goToEnd()}>
          <ChevronsRight size={16} aria-hidden />
        </Button>
      </div>
      <MoveList
        sans={app.board.sanPath.value}
        notation={app.settings.value.notation}
        placeholder="Avance avec les flèches pour découvrir les coups."
      />
    </Card>
  );
}

export function BotPanelSlot({ app }: { app: AppController }) {
  const { bot } = app;
  return (
    <Card class="flex flex-col gap-3" data-testid="bot-panel">
      {bot.resultText.value && (
        <p class="text-sm font-bold text-amber-400">{bot.resultText.value}</p>
      )}
      {bot.engineError.value && <p class="text-sm text-red-400">{bot.engineError.value}</p>}
      <MoveList
        sans={app.board.sanPath.value}
        notation={app.settings.value.notation}
        placeholder="Joue ton premier coup !"
      />
    </Card>
  );
}

export function RoomPanelSlot({ app }: { app: AppController }) {
  const { room } = app;
  const code = room.state.value?.roomCode ?? room.rejoinCode.value;
  return (
    <Card class="flex flex-col gap-3" data-testid="room-panel">
      {code && <p class="text-sm text-zinc-300">Salle {code}</p>}
      {room.error.value && <p class="text-sm text-red-400">{room.error.value}</p>}
      <MoveList
        sans={app.board.sanPath.value}
        notation={app.settings.value.notation}
        placeholder="La partie commence dès que les deux joueurs sont là."
      />
    </Card>
  );
}
