// Writes a saved-games document of N games (about 26 MB for 20,000), as the page stores it:
// a JSON array of records, newest first, each with a 60-move game.
//   node bench/host/library_fixture.mjs <file> [games]
import { readFileSync, writeFileSync } from 'node:fs';

const [file, count = '20000'] = process.argv.slice(2);
const games = Number(count);
const pgn = readFileSync(new URL('../../ui/bench/fixtures/game-60-moves.pgn', import.meta.url), 'utf8');
const list = [];
for (let i = games; i > 0; i--) {
  const t = 1_700_000_000_000 + i * 60_000;
  list.push({
    id: `bot_${t}_${(i % 36 ** 4).toString(36).padStart(4, '0')}`,
    timestamp: t,
    playedAt: new Date(t).toLocaleString('fr-FR'),
    mode: 'bot',
    whiteName: 'Joueur',
    blackName: 'Bot Équilibré (1400)',
    resultLabel: 'Victoire',
    playerResult: 'win',
    playerColor: 'white',
    bot: { elo: 1400, playstyle: 'human_balanced' },
    openingName: 'Ouverture Anglaise',
    accuracy: { white: 84.2, black: 77.9 },
    pgn,
  });
}
writeFileSync(file, JSON.stringify(list));
