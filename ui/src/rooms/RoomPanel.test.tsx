import { act, cleanup, fireEvent, render, waitFor } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Side } from '../chess/side';
import type { RoomState } from '../server/roomState';
import { roomClocks } from './RoomClocks';
import { RoomController } from './roomController';
import { RoomPanel } from './RoomPanel';
import { fakeSocketFactory, roomStateFrame } from './testing/fakeRoomSocket';

const controllers: RoomController[] = [];
afterEach(() => {
  cleanup();
  for (const c of controllers.splice(0)) c.dispose();
  vi.useRealTimers();
});

/** A panel on a room whose socket is open; `show` plays a state from the server. */
async function renderPanel(
  opts: { confirm?: () => boolean; copy?: () => Promise<boolean>; now?: () => number } = {},
) {
  const sockets = fakeSocketFactory();
  const room = new RoomController({
    serverBase: () => 'http://127.0.0.1:4100',
    identity: () => ({ sessionId: 'sess_1', clientId: 'c'.repeat(24) }) as never,
    findGame: () => undefined,
    saveGames: () => {},
    playSound: () => {},
    showRoom: () => {},
    onSeat: () => {},
    confirmResign: () => opts.confirm !== undefined,
    confirm: opts.confirm,
    copy: opts.copy,
    openSocket: sockets.open,
    page: () => ({ origin: 'http://127.0.0.1:4173', pathname: '/' }),
    now: opts.now,
  });
  controllers.push(room);
  const onReview = vi.fn();
  const view = render(<RoomPanel room={room} sans={[]} notation="fr" onReview={onReview} />);
  const pending = room.joinRoom('K7QX2M');
  sockets.last.open();
  await pending;
  const socket = sockets.last;
  const show = (over: Partial<RoomState>) => act(() => socket.receive(roomStateFrame(over)));
  const sent = () => socket.sent.filter((m) => m.type !== 'join_room').map((m) => m.type);
  return { ...view, room, socket, sockets, show, sent, onReview };
}

const over = (s: Partial<RoomState>): Partial<RoomState> => ({ status: 'finished', ...s });

describe('room panel', () => {
  it('waits for the room, then shows its code, the copy buttons and the waiting text', async () => {
    const { getByText, queryByText, getByTestId, show } = await renderPanel();
    getByText('Connexion à la salle...');
    await show({ status: 'waiting', players: { white: 'Léa', black: null } });
    expect(queryByText('Connexion à la salle...')).toBeNull();
    getByText('Code de la salle');
    expect(getByTestId('room-code').textContent).toBe('K7QX2M');
    getByText('Copier le code');
    getByText('Copier le lien');
    getByText("Clique sur l'avatar d'un joueur pour voir son profil.");
    getByText('En attente de ton ami...');
    await show({});
    getByText('Les Blancs commencent !');
  });

  it('shows an error alone in red, without the waiting line', async () => {
    const { getByRole, queryByText, socket } = await renderPanel();
    act(() => socket.receive({ type: 'error', message: 'La salle ZZZ n’existe pas.' }));
    expect(getByRole('alert').textContent).toBe('La salle ZZZ n’existe pas.');
    expect(queryByText('Connexion à la salle...')).toBeNull();
  });

  it('turns a copied button into "Copié !" for 2200 ms', async () => {
    vi.useFakeTimers();
    const copy = vi.fn(async () => true);
    const { getByTestId, show } = await renderPanel({ copy });
    await show({});
    await act(async () => {
      fireEvent.click(getByTestId('copy-link'));
    });
    expect(copy).toHaveBeenCalledWith('http://127.0.0.1:4173/?room=K7QX2M');
    expect(getByTestId('copy-link').textContent).toBe('Copié !');
    expect(getByTestId('copy-code').textContent).toBe('Copier le code');
    await act(async () => {
      await vi.advanceTimersByTimeAsync(2200);
    });
    expect(getByTestId('copy-link').textContent).toBe('Copier le lien');
  });

  it('resigns from a seat after the question, never from the stands', async () => {
    const confirm = vi.fn(() => true);
    const { getByText, queryByText, show, sent } = await renderPanel({ confirm });
    await show({});
    fireEvent.click(getByText('Abandonner'));
    expect(confirm).toHaveBeenCalledWith('Abandonner la partie ?');
    await waitFor(() => expect(sent()).toEqual(['resign']));
    expect(sent()).toEqual(['resign']);
    await show({ yourColor: 'spectator' });
    expect(queryByText('Abandonner')).toBeNull();
  });

  it.each<[string, Partial<RoomState>, string]>([
    [
      'a mate',
      over({ winner: 'white', reason: 'checkmate' }),
      'Victoire des Blancs (échec et mat)',
    ],
    ['a flag', over({ winner: 'black', reason: 'timeout' }), 'Victoire des Noirs (temps écoulé)'],
    ['a stalemate', over({ winner: 'draw', reason: 'stalemate' }), 'Match nul (pat)'],
    [
      'no winner named',
      over({ winner: null, reason: 'insufficient' }),
      'Match nul (matériel insuffisant)',
    ],
    [
      'an unknown reason',
      over({ winner: 'white', reason: 'agreement' as never }),
      'Victoire des Blancs (fin)',
    ],
  ])('ends with the result line for %s', async (_n, s, line) => {
    const { getByTestId, queryByText, show } = await renderPanel();
    await show(s);
    expect(getByTestId('room-result').textContent).toBe(line);
    expect(queryByText('Abandonner')).toBeNull();
  });

  const votes = (white: boolean, black: boolean) => ({ rematchVotes: { white, black } });
  it.each<[Side, ReturnType<typeof votes>, string, boolean]>([
    ['white', votes(false, false), 'Proposer une revanche', true],
    ['white', votes(false, true), 'Accepter la revanche', true],
    ['white', votes(true, false), "En attente de l'adversaire (1/2)", false],
    ['black', votes(true, false), 'Accepter la revanche', true],
    ['black', votes(false, true), "En attente de l'adversaire (1/2)", false],
  ])('as %s with votes %j the rematch button reads %j', async (seat, v, label, enabled) => {
    const { getByText, show, sent } = await renderPanel();
    await show(over({ yourColor: seat, winner: 'white', reason: 'resign', ...v }));
    const button = getByText(label).closest('button')!;
    expect(button.disabled).toBe(!enabled);
    fireEvent.click(button);
    expect(sent()).toEqual(enabled ? ['rematch'] : []);
  });

  it('offers the review but no rematch to a spectator', async () => {
    const { getByText, queryByText, show, onReview } = await renderPanel();
    await show(over({ yourColor: 'spectator', winner: 'black', reason: 'resign' }));
    expect(queryByText(/revanche/)).toBeNull();
    fireEvent.click(getByText('Voir le bilan'));
    expect(onReview).toHaveBeenCalledOnce();
  });
});

describe('room clocks', () => {
  const clockProps = (room: RoomController) => {
    const clocks = roomClocks(room) as Record<Side, { props: Record<string, unknown> }>;
    return { white: clocks.white?.props, black: clocks.black?.props };
  };

  it('counts from the arrival of the state and runs only the side to move of a running game', async () => {
    const { room, show } = await renderPanel();
    expect(roomClocks(room)).toEqual({});
    await show({ clocks: { whiteMs: 170_000, blackMs: 182_000, activeColor: 'black' } });
    const at = room.receivedAt.value;
    expect(clockProps(room)).toEqual({
      white: { remainingMs: 170_000, syncedAt: at, running: false },
      black: { remainingMs: 182_000, syncedAt: at, running: true },
    });
    for (const status of ['waiting', 'finished'] as const) {
      await show({ status, clocks: { whiteMs: 1, blackMs: 2, activeColor: 'white' } });
      expect(clockProps(room).white?.running).toBe(false);
    }
  });

  it("stop while the server is away, and take the server's next values when it is back", async () => {
    let now = 1_000_000;
    const { room, show, socket, sockets, getByRole, queryByRole } = await renderPanel({
      now: () => now,
    });
    await show({ clocks: { whiteMs: 170_000, blackMs: 182_000, activeColor: 'black' } });
    expect(queryByRole('button', { name: 'Réessayer maintenant' })).toBeNull();
    now += 50_000;
    act(() => socket.drop());
    // Black's clock stands where it was shown when the connection went.
    expect(clockProps(room)).toEqual({
      white: { remainingMs: 170_000, syncedAt: 1_000_000, running: false },
      black: { remainingMs: 132_000, syncedAt: 1_000_000, running: false },
    });
    fireEvent.click(getByRole('button', { name: 'Réessayer maintenant' }));
    const again = sockets.last;
    expect(again).not.toBe(socket);
    act(() => again.open());
    await act(async () => {});
    now += 90_000;
    const frame = roomStateFrame({
      clocks: { whiteMs: 170_000, blackMs: 150_000, activeColor: 'black' },
    });
    act(() => again.receive(frame));
    expect(clockProps(room).black).toEqual({
      remainingMs: 150_000,
      syncedAt: 1_140_000,
      running: true,
    });
    expect(queryByRole('button', { name: 'Réessayer maintenant' })).toBeNull();
  });
});
