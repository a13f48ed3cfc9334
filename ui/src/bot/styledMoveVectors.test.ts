// Writes or checks data/vectors/styled-moves.json: the bot's styled choice among engine lines,
// which server/bot/styled_move.cpp must repeat (server/tests/bot_choice_test.cpp). Each case
// keeps the noise draws its seed gave, so both sides consume the same numbers. After a change
// to the choice or the style terms:
//   cd ui && PF_WRITE_TWIN_VECTORS=1 npx vitest run src/bot/styledMoveVectors.test.ts
import { makeUci, parseUci, type NormalMove } from 'chessops';
import { describe, expect, it } from 'vitest';
import { strictPosition } from '../chess/position';
import { seededRandom } from '../testing/seededRandom';
import { writeOrRead } from '../testing/vectorFile';
import { PLAYSTYLES } from './playstyles';
import { chooseStyledMove, ILLEGAL_SCORE, moveStyleTerms, type StyleCandidate } from './styledMove';

const POSITIONS: readonly [string, string][] = [
  ['start', 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'],
  ['italian, Black to move', 'r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 4 4'],
  ['kiwipete', 'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1'],
  ['queens can trade', 'r1b1k2r/ppppqppp/2n2n2/8/1b2Q3/2N2N2/PPPB1PPP/R3KB1R w KQkq - 0 1'],
  ['promotion and checks', '8/1P4k1/8/8/8/8/5K2/1r6 w - - 0 1'],
  ['en passant for Black', 'rnbqkbnr/ppp1pppp/8/8/3pP3/5N2/PPPP1PPP/RNBQKB1R b KQkq e3 0 3'],
];
const ELOS = [400, 1350, 2200, 3200];

interface StyledVector {
  name: string;
  fen: string;
  style: string;
  elo: number;
  seed: number;
  candidates: StyleCandidate[];
  /** The noise draws the choice took, one per legal candidate inside the window. */
  draws: number[];
  terms: Record<string, ReturnType<typeof moveStyleTerms>>;
  chosen: { uci: string; san: string; index: number };
}

function build(): StyledVector[] {
  const vectors: StyledVector[] = [];
  let seed = 1;
  for (const [positionName, fen] of POSITIONS) {
    const pos = strictPosition(fen);
    const legal = [...pos.allDests()]
      .flatMap(([from, dests]) =>
        [...dests].flatMap((to): NormalMove[] =>
          pos.board.getRole(from) === 'pawn' && (to < 8 || to >= 56)
            ? [
                { from, to, promotion: 'queen' },
                { from, to, promotion: 'knight' },
              ]
            : [{ from, to }],
        ),
      )
      .map((move) => makeUci(move))
      .sort();
    // A line the position cannot play, as a stale engine reply would give; a promotion written
    // without its piece is one too.
    const unplayable = legal.find((uci) => uci.length === 5)?.slice(0, 4) ?? 'a1a1';
    PLAYSTYLES.forEach((style, s) => {
      seed += 1;
      const random = seededRandom(seed);
      const count = Math.min(legal.length, 2 + Math.floor(random() * 5));
      const picked = new Set<string>();
      while (picked.size < count) picked.add(legal[Math.floor(random() * legal.length)]);
      const candidates = [...picked].map((uci) => ({
        uci,
        evalCp: Math.round(random() * 240) - 120,
      }));
      if (s % 3 === 0) candidates.splice(1, 0, { uci: unplayable, evalCp: -40 });
      const elo = ELOS[(s + vectors.length) % ELOS.length];
      const draws: number[] = [];
      const recorded = () => {
        const r = random();
        draws.push(r);
        return r;
      };
      const styled = chooseStyledMove(fen, candidates, style, elo, recorded);
      const noiseDraws = styled.ranking.filter((r) => r.score !== ILLEGAL_SCORE).length;
      const terms: StyledVector['terms'] = {};
      for (const c of candidates) {
        const move = parseUci(c.uci);
        if (move && 'from' in move && pos.isLegal(move)) terms[c.uci] = moveStyleTerms(pos, move);
      }
      vectors.push({
        name: `${positionName} — ${style.id} at ${elo}`,
        fen,
        style: style.id,
        elo,
        seed,
        candidates,
        draws: draws.slice(0, noiseDraws),
        terms,
        chosen: { uci: styled.uci, san: styled.san, index: styled.index },
      });
    });
  }
  return vectors;
}

describe('the shared styled-move vectors', () => {
  it('are what the interface chooses today', () => {
    const { committed, current } = writeOrRead('styled-moves.json', build());
    expect(committed).toBe(current);
  });

  it('reach every style, unplayable lines, and choices other than the best line', () => {
    const vectors = build();
    expect(new Set(vectors.map((v) => v.style)).size).toBe(PLAYSTYLES.length);
    const unplayable = (v: StyledVector) => v.candidates.filter((c) => !(c.uci in v.terms));
    expect(vectors.filter((v) => unplayable(v).length > 0).length).toBeGreaterThan(5);
    const bestIndex = (v: StyledVector) =>
      v.candidates.reduce((b, c, i) => (c.evalCp > v.candidates[b].evalCp ? i : b), 0);
    expect(vectors.filter((v) => v.chosen.index !== bestIndex(v)).length).toBeGreaterThan(5);
  });
});
