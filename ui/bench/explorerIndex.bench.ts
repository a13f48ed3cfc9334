// @vitest-environment node
// Building the explorer's position index over 20,000 games of about 80 plies, against the floor
// any such index pays: replaying every main line with the rules library (parse, then each move).
import { parsePgn, startingPosition } from 'chessops/pgn';
import { parseSan } from 'chessops/san';
import { indexGameOf, type IndexGame } from '../src/explorer/indexGame';
import { PositionIndex } from '../src/explorer/positionIndex';
import { benchLibrary } from './explorerGames';
import { pairedBench } from './paired';

const GAMES = Number(process.env.PF_EXPLORER_GAMES ?? 20000);
const library: IndexGame[] = benchLibrary(GAMES).map(indexGameOf);

function replayAll(): number {
  let plies = 0;
  for (const g of library) {
    const game = parsePgn(g.pgn)[0];
    const pos = startingPosition(game.headers).unwrap();
    for (const node of game.moves.mainline()) {
      const move = parseSan(pos, node.san);
      if (!move) break;
      pos.play(move);
      plies++;
    }
  }
  return plies;
}

let built: PositionIndex | null = null;
const plies = replayAll();
console.log(`${GAMES} games, ${plies} plies (${(plies / GAMES).toFixed(1)} per game)`);

pairedBench({
  id: 'explorer-index-build',
  title: `Explorer index over ${GAMES} games`,
  target: 1.3,
  baseline: { name: 'chessops replay of every main line', run: replayAll },
  candidate: {
    name: 'PositionIndex.put of every game',
    run: () => {
      built = new PositionIndex();
      for (const g of library) built.put(g);
      if (built.size !== GAMES) throw new Error('a bench game was not indexed');
    },
  },
  time: 1,
  iterations: Number(process.env.PF_EXPLORER_CYCLES ?? 5),
  warmupIterations: 1,
});

process.on('exit', () => {
  if (built)
    console.log(`index arrays at ${GAMES} games: ${(built.bytes / 2 ** 20).toFixed(1)} MiB`);
});
