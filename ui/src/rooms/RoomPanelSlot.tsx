import type { PanelSlotProps } from '../board/panelSlot';
import { MoveList } from '../board/MoveList';
import { Card } from '../ui/Card';
import type { RoomController } from './roomController';

// The room's panel: code, errors and moves until the full panel replaces it.
export function RoomPanelSlot({
  controller: room,
  sans,
  notation,
}: PanelSlotProps<RoomController>) {
  const code = room.state.value?.roomCode ?? room.rejoinCode.value;
  return (
    <Card class="flex flex-col gap-3" data-testid="room-panel">
      {code && <p class="text-sm text-zinc-300">Salle {code}</p>}
      {room.error.value && <p class="text-sm text-red-400">{room.error.value}</p>}
      <MoveList
        sans={sans}
        notation={notation}
        placeholder="La partie commence dès que les deux joueurs sont là."
      />
    </Card>
  );
}
