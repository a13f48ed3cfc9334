import { describe, expect, it } from 'vitest';
import { BOOK_LINE, localBotMove } from './selectBotMove';
import type { BotConfig } from './playstyles';
import { scripted } from './testing/scriptedAnalyzer';

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const bot = (playstyle: string, elo = 1400): BotConfig => ({
  engine: 'maia2',
  elo,
  adaptive: false,
  playstyle,
});

describe('localBotMove', () => {
  it.each([
    ['checkmate', 'rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3'],
    ['stalemate', '7k/5Q2/6K1/8/8/8/8/8 b - - 0 1'],
    ['insufficient material', '8/8/4k3/8/8/4K3/8/8 w - - 0 1'],
  ])('refuses a finished position (%s) without asking the engine', async (_name, fen) => {
    const { analyzer, calls } = scripted({});
    await expect(localBotMove(fen, [], bot('aggressive'), analyzer)).rejects.toThrow(
      'La partie est déjà terminée.',
    );
    expect(calls).toEqual([]);
  });

  it('plays a book move and reports the shallow evaluation after it', async () => {
    const afterE4 = 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1';
    const { analyzer, calls } = scripted({
      [afterE4]: ['info depth 8 seldepth 10 multipv 1 score cp -31 nodes 900 pv e7e5 g1f3'],
    });
    const move = await localBotMove(START, [], bot('aggressive'), analyzer, () => 0);
    expect(move).toEqual({
      uci: 'e2e4',
      san: 'e4',
      evalCpWhite: 31,
      source: 'opening_book',
      flavorLine: BOOK_LINE,
    });
    expect(calls).toEqual([[afterE4, 8, 1]]);
  });

  it('answers 3.Nxe5 in the Petrov from the book only for the tricky style', async () => {
    const fen = 'rnbqkb1r/pppp1ppp/5n2/4N3/4P3/8/PPPP1PPP/RNBQKB1R b KQkq - 0 3';
    const moves = ['e4', 'e5', 'Nf3', 'Nf6', 'Nxe5'];
    const { analyzer } = scripted({
      [fen]: ['info depth 9 multipv 1 score cp -20 pv d7d6'],
    });
    const tricky = await localBotMove(fen, moves, bot('tricky'), analyzer, () => 0.5);
    expect([tricky.san, tricky.source]).toEqual(['Nc6', 'opening_book']);
    const positional = await localBotMove(fen, moves, bot('positional'), analyzer, () => 0.5);
    expect([positional.san, positional.source]).toEqual(['d6', 'style_engine']);
  });

  it('skips a book move that is illegal in a set-up position, plays a legal one', async () => {
    const fen = '4k3/8/8/8/8/8/3P4/4K3 w - - 0 1';
    const { analyzer, calls } = scripted({
      [fen]: ['info depth 9 multipv 1 score cp 250 pv e1e2'],
    });
    const skipped = await localBotMove(fen, [], bot('human_balanced'), analyzer, () => 0);
    expect([skipped.uci, skipped.source]).toEqual(['e1e2', 'style_engine']);
    expect(calls[0]).toEqual([fen, 9, 6]);
    const played = await localBotMove(fen, [], bot('human_balanced'), analyzer, () => 0.99);
    expect([played.uci, played.source]).toEqual(['d2d4', 'opening_book']);
  });

  it('turns Black’s lines to the mover’s side and reports the chosen line’s score', async () => {
    const black = 'r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3';
    const { analyzer, calls } = scripted({
      [black]: [
        'info depth 15 seldepth 20 multipv 1 score cp 25 nodes 1 pv f8c5 c2c3',
        'info depth 15 seldepth 20 multipv 2 score cp 10 nodes 1 pv g8f6 d2d3',
        'info depth 15 seldepth 20 multipv 3 score cp -400 nodes 1 pv a7a6 f3e5',
      ],
    });
    const many = ['e4', 'e5', 'Nf3', 'Nc6', 'Bc4', 'a6', 'Ba4', 'b5', 'Bb3'];
    const move = await localBotMove(black, many, bot('human_balanced', 2600), analyzer, () => 0.5);
    expect(calls).toEqual([[black, 15, 6]]);
    expect(move).toMatchObject({
      uci: 'f8c5',
      san: 'Bc5',
      evalCpWhite: -25,
      source: 'style_engine',
    });
  });

  it.each([
    ['no engine line', 'human_balanced', 'Aucune ligne du moteur.'],
    ['an unknown style', 'berserk', 'Style de jeu inconnu : berserk'],
  ])('fails locally on %s', async (_name, style, message) => {
    const { analyzer } = scripted({});
    const fen = '4k3/8/8/8/8/8/3P4/4K3 w - - 0 1';
    const many = Array(9).fill('Kd1');
    await expect(localBotMove(fen, many, bot(style), analyzer)).rejects.toThrow(message);
  });
});
