// Writes the cross-language vectors: what the interface's rules library (chessops) produces for
// real games, tricky FEN texts, SAN texts and PGN texts. The server's C++ rules must reproduce
// these bytes. Run from anywhere: node data/vectors/generate.mjs
// With --check nothing is written: the run fails when a committed file differs from what the
// interface's library writes today (a library update then needs the vectors regenerated).
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const lib = (name) => join(here, '../../ui/node_modules/chessops/dist/esm', `${name}.js`);
const { Chess } = await import(lib('chess'));
const { parseFen, makeFen } = await import(lib('fen'));
const { makeSan, makeSanAndPlay, parseSan } = await import(lib('san'));
const { makeUci, parseUci } = await import(lib('util'));
const chessopsParsePgn = (await import(lib('pgn'))).parsePgn;
// The interface reads PGN after making loose tag lines well-formed; its own file does that.
const ts = (await import(join(here, '../../ui/node_modules/typescript/lib/typescript.js'))).default;
const tagsSource = readFileSync(join(here, '../../ui/src/chess/pgnTags.ts'), 'utf8');
const tagsModule = ts.transpileModule(tagsSource, {
  compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 },
}).outputText;
const { repairTagLines } = await import(`data:text/javascript,${encodeURIComponent(tagsModule)}`);
const parsePgn = (text) => chessopsParsePgn(repairTagLines(text));

const START_FEN = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

// The interface's two readers of FEN text.
function readPosition(fen) {
  const setup = parseFen(fen);
  if (setup.isErr) return { error: 'FEN invalide' };
  const pos = Chess.fromSetup(setup.value);
  if (pos.isErr) return { error: 'Position illégale' };
  return { pos: pos.value };
}

// Every legal move as "uci san", castling as king takes rook, sorted by UCI text.
function legalMoves(pos) {
  const out = [];
  for (const [from, dests] of pos.allDests()) {
    for (const to of dests) {
      const promoting = pos.board.pawn.has(from) && (to < 8 || to >= 56);
      for (const promotion of promoting ? ['queen', 'rook', 'bishop', 'knight'] : [undefined]) {
        const move = { from, to, promotion };
        out.push(`${makeUci(move)} ${makeSan(pos, move)}`);
      }
    }
  }
  return out.sort();
}

function status(pos) {
  return {
    turn: pos.turn,
    isCheck: pos.isCheck(),
    isCheckmate: pos.isCheckmate(),
    isStalemate: pos.isStalemate(),
    isInsufficientMaterial: pos.isInsufficientMaterial(),
    isGameOver: pos.isEnd(),
  };
}

// The move tree's SAN reading: trailing annotation marks dropped unless they hold a check mark.
function treeSan(pos, text) {
  const trimmed = text.trim();
  const run = /[+#?!]+$/.exec(trimmed);
  const cleaned = !run || /[+#]/.test(run[0]) ? trimmed : trimmed.slice(0, run.index);
  return parseSan(pos, cleaned) ?? parseSan(pos, trimmed);
}

// What the move tree holds after loading the text: root FEN and the main-line nodes.
function loadTree(pgn, withLegal) {
  const game = parsePgn(pgn)[0];
  let rootFen = START_FEN;
  let pos = Chess.default();
  const tag = game?.headers.get('FEN');
  if (tag !== undefined) {
    const read = readPosition(tag);
    if (read.pos) {
      rootFen = tag;
      pos = read.pos;
    }
  }
  const nodes = [];
  for (const data of game ? game.moves.mainline() : []) {
    const move = treeSan(pos, data.san);
    if (!move) break;
    const node = { fenBefore: makeFen(pos.toSetup()) };
    if (withLegal) node.legal = legalMoves(pos);
    node.san = makeSanAndPlay(pos, move);
    node.uci = makeUci(move);
    node.fen = makeFen(pos.toSetup());
    Object.assign(node, status(pos));
    nodes.push(node);
  }
  return { rootFen, nodes };
}

// Real games.
const gamesText = readFileSync(join(here, 'games.pgn'), 'utf8');
const games = gamesText
  .split(/\n\n(?=\[Event )/)
  .map((pgn) => {
    const name = /\[Event "([^"]*)"\]/.exec(pgn)[1];
    const expected = parsePgn(pgn)[0];
    const tree = loadTree(pgn, true);
    const total = [...expected.moves.mainline()].length;
    if (tree.nodes.length !== total) throw new Error(`${name}: only ${tree.nodes.length} of ${total} moves play`);
    return { name, pgn, ...tree };
  });

// FEN texts, read and written back.
const fenInputs = [
  START_FEN,
  'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1',
  'rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3',
  'rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 3',
  'rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e6 0 3',
  '8/8/8/8/k2pP2Q/8/8/4K3 b - e3 0 1',
  '8/8/8/8/1k1pP3/8/8/4K3 b - e3 0 1',
  '4k3/8/8/2KpP3/8/8/8/8 w - d6 0 1',
  '4k3/8/8/3pP3/8/8/8/4K2r w - d6 0 1',
  'r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1',
  'r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1',
  '1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KQkq - 0 1',
  'rr2k2r/8/8/8/8/8/8/R3K1RR w KQkq - 0 1',
  'r3k2r/8/8/8/8/8/8/R3K2R w BGbg - 0 1',
  '4k3/8/8/8/8/8/8/R3K2R w Qk - 0 1',
  '4k3/8/8/8/8/8/8/RK5R w KQ - 0 1',
  '4k3/8/8/8/8/8/4K3/R6R w KQ - 0 1',
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 200 1',
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0',
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 9999 9999',
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 10000',
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR',
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b',
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w ',
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR_w_KQkq_-_0_1',
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR   w  KQkq -\t0 1',
  ' rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ',
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\u00a0w KQkq - 0 1',
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[Qq] w KQkq - 0 1',
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/Qq w KQkq - 0 1',
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[Qx] w KQkq - 0 1',
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBQ~R w KQkq - 0 1',
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 3+3 0 1',
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 +1+2',
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 4+3 0 1',
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 x',
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1',
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkZ - 0 1',
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9 0 1',
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - -1 1',
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 12345',
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w ABCk - 0 1',
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1',
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1',
  'rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
  'rnbqkbnr/pppppppp/44/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
  'rnbqkbnr/pppppppp/08/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
  'rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
  '',
  'hello',
  '8/8/8/8/8/8/8/8 w - - 0 1',
  '4k3/8/8/8/8/8/8/8 w - - 0 1',
  '4k3/8/8/8/8/8/8/3KK3 w - - 0 1',
  '4k3/8/8/8/8/8/4R3/4K3 w - - 0 1',
  '4k3/8/8/8/8/8/4R3/4K3 b - - 0 1',
  '4k3/8/8/8/8/8/8/P3K3 w - - 0 1',
  'P3k3/8/8/8/8/8/8/4K3 w - - 0 1',
  '4k3/8/8/8/8/8/8/4K3 w - - 0 1',
  '4k3/8/8/8/8/8/8/4KN2 w - - 0 1',
  '4k3/8/8/8/8/8/8/3NKN2 w - - 0 1',
  '4k3/8/8/8/8/8/8/4KB2 w - - 0 1',
  '4kb2/8/8/8/8/8/8/4KB2 w - - 0 1',
  '4k1b1/8/8/8/8/8/8/4KB2 w - - 0 1',
  '3qk3/8/8/8/8/8/8/4KN2 w - - 0 1',
  '3rk3/8/8/8/8/8/8/4KN2 w - - 0 1',
  '4kb2/8/8/8/8/8/8/4KN2 w - - 0 1',
  '4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1',
  '4k3/8/8/8/8/8/8/B3KB2 w - - 0 1',
  '7k/5Q2/8/8/8/8/8/K7 b - - 0 1',
  '7k/6Q1/6K1/8/8/8/8/8 b - - 0 1',
  'k7/8/1QK5/8/8/8/8/8 b - - 0 1',
  'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1',
  '8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1',
  'r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1',
  'rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8',
  'r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10',
  '3k4/3r4/8/8/8/8/3R4/3K4 w - - 0 1',
  '2k5/8/8/8/8/8/8/R1N1K1NR w KQ - 0 1',
  '4k3/8/8/8/8/8/8/R1N1K2R w KQ - 0 1',
  'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1',
  'r3k2r/8/8/8/8/5q2/8/R3K2R w KQkq - 0 1',
  'r3k2r/8/8/8/8/8/1q6/R3K2R w KQkq - 0 1',
  'r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1',
  '1k6/8/8/8/8/8/8/1R2K1R1 w GB - 0 1',
  '4k3/8/8/8/8/8/8/2KR4 w D - 0 1',
  'k7/8/8/8/8/8/8/RK4R1 w GA - 0 1',
  'Q3Q3/8/8/8/8/8/8/Q2k3K w - - 0 1',
  'Q3Q3/8/8/8/8/8/3k4/Q6K w - - 0 1',
  'k7/8/8/3N1N2/8/3N1N2/8/7K w - - 0 1',
  'k7/1P6/8/8/8/8/8/7K w - - 0 1',
  'r1k5/1P6/8/8/8/8/8/7K w - - 0 1',
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq - 0 1',
  'rnbqkbnr/pppppppp/8~/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
  'r3k2r/8/8/8/8/8/8/R3K2R w KHkq - 0 1',
  '4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1',
  '4k3/8/8/8/8/8/4K3/R6R w KQ - 0 1',
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0001 0002',
  'rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 2',
];
const fens = fenInputs.map((input) => {
  const read = readPosition(input);
  if (read.error) return { input, error: read.error };
  return { input, fen: makeFen(read.pos.toSetup()), ...status(read.pos), legal: legalMoves(read.pos) };
});

// SAN and UCI texts read in a few positions.
const sanCases = [
  [START_FEN, ['e4', 'e2e4', 'e2-e4', 'Pe4', 'e5', 'Nf3', 'Ng1f3', 'N1f3', 'Ngf3', 'Nf3+', 'Nf3#', 'Nf3!?', 'Nf3?!+',
    'nf3', 'NF3', ' e4 ', 'e4\u00a0', 'xe4', 'Ke2', 'O-O', '0-0', '--', 'P@e4', '', 'e4!!', 'e4??', 'e4?', 'e4++', 'Nf3 ',
    'e4+!', 'Nh3', 'a3', 'a4', 'h4']],
  ['r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1', ['O-O', 'O-O-O', 'O-O+', 'O-O-O#', '0-0', 'o-o', 'Kg1', 'Kh1', 'Kc1', 'Ka1',
    'Ke1g1', 'Rd1', 'Rf1', 'Rad1', 'Rhf1', 'Rb1', 'Kf1', 'Kd2', 'O-O!']],
  ['r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1', ['O-O', 'O-O-O', 'Kg8', 'Rd8']],
  ['4k3/8/8/8/8/8/8/R3K2R w K - 0 1', ['O-O', 'O-O-O']],
  ['1r4k1/P1P5/8/8/8/8/8/4K3 w - - 0 1', ['a8=Q', 'a8Q', 'a8=q', 'a8q', 'a8', 'a8=K', 'a8=P', 'axb8=N', 'axb8N+', 'cxb8=Q',
    'xb8=Q', 'b8=Q', 'c8=R', 'c8=R+', 'c8R', 'c8=B', 'a8=Q+', 'c8=Q+', 'c8=Q#', 'axb8=Q+', 'cxb8=Q+', 'ab8=Q+', 'cb8=Q+']],
  ['rnbqkbnr/ppp2ppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3', ['exd6', 'ed6', 'exd6e.p.', 'xd6', 'd6', 'e6', 'Qh5', 'Bb5+']],
  ['4k3/8/8/8/8/2N1N3/8/4K3 w - - 0 1', ['Nd5', 'Ncd5', 'Ned5', 'N3d5', 'Nc3d5', 'Nb5', 'Ncb5', 'Nd1', 'Ned1', 'Ncd1']],
  ['4k3/8/8/8/8/2N5/8/2N1K3 w - - 0 1', ['Nd3', 'N1d3', 'N3d3', 'Ncd3', 'Nb3', 'Ne2', 'N1e2', 'N3e2', 'Na2', 'N1a2', 'Nca2']],
  ['Q3Q3/8/8/8/8/8/3k4/Q6K w - - 0 1', ['Qe4', 'Qa4', 'Qa1a4', 'Qaa4', 'Qa8a4', 'Qd5', 'Qa1d4', 'Qe8d7', 'Qad8', 'Q8d8',
    'Qe8e4', 'Qee4', 'Qe1', 'Qae1+', 'Qee1+', 'Qb1+']],
  ['4k3/8/8/8/8/8/4p3/4K3 w - - 0 1', ['Kxe2', 'Ke2', 'Kd2', 'Kf1', 'Kd1']],
];
const san = [];
for (const [fen, texts] of sanCases) {
  const pos = readPosition(fen).pos;
  for (const text of texts) {
    const move = parseSan(pos, text);
    const tree = treeSan(pos, text);
    san.push({ fen, text, move: move ? makeUci(move) : null, tree: tree ? makeUci(tree) : null });
  }
}
const uciCases = [
  [START_FEN, ['e2e4', 'e2e5', 'g1f3', 'e1g1', 'E2E4', 'e2e4q', 'e7e5', 'a1a1', 'e2', 'e2e4e4', 'P@e4', '0000', 'e2e3 ']],
  ['r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1', ['e1g1', 'e1h1', 'e1c1', 'e1a1', 'e1b1', 'e1d1', 'e1f1', 'e1f2']],
  ['4k3/8/8/8/8/8/8/R3K2R w K - 0 1', ['e1g1', 'e1h1', 'e1c1', 'e1a1']],
  ['1r4k1/P1P5/8/8/8/8/8/4K3 w - - 0 1', ['a7a8', 'a7a8q', 'a7a8Q', 'a7a8n', 'a7a8k', 'a7a8p', 'a7b8r', 'c7c8b', 'c7b8x']],
  ['4k3/8/8/8/8/8/8/RK4R1 w GA - 0 1', ['b1a1', 'b1g1', 'b1c1', 'b1d1', 'b1c2']],
  ['rnbqkbnr/ppp2ppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3', ['e5d6', 'e5e6', 'e5f6']],
];
const uci = [];
for (const [fen, texts] of uciCases) {
  const pos = readPosition(fen).pos;
  for (const text of texts) {
    const move = parseUci(text);
    const legal = !!move && !('role' in move && !('from' in move)) && pos.isLegal(move);
    const entry = { fen, text, legal };
    if (legal) {
      entry.uci = makeUci(move);
      entry.san = makeSan(pos, move);
      const after = pos.clone();
      after.play(move);
      entry.fen = makeFen(after.toSetup());
    }
    uci.push(entry);
  }
}

// PGN texts: the games found, their main lines, and what the move tree loads from them.
const pgnCases = {
  plain: '1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *',
  tags: '[Event "Test"]\n[White "A"]\n[Black "B"]\n[Result "1/2-1/2"]\n\n1. d4 d5 1/2-1/2',
  comments: '1. e4 {best by test} e5 {a comment\nover two lines} 2. Nf3 ; rest of line ignored Nc3\n2... Nc6 {x}{y} 3. Bc4',
  clocks: '1. e4 {[%clk 0:02:59.9]} e5 {[%clk 0:02:58]} 2. Nf3 { [%eval 0.3] [%clk 1:00:00.25] } *',
  nags: '1. e4! e5? 2. Nf3!! Nc6?? 3. Bb5!? a6?! 4. Ba4 $1 Nf6 $14 $201 *',
  suffixes: '1. e4!? e5?! 2. Qh5?? Nc6 3. Bc4 Nf6?? 4. Qxf7# 1-0',
  variations: '1. e4 (1. d4 d5 (1... Nf6 2. c4 (2. Nf3)) 2. c4) 1... e5 (1... c5 2. Nf3 (2. c3)) 2. Nf3 *',
  zeros: '1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. 0-0 Nf6 5. d3 0-0 6. Nc3 d6 *',
  letterO: '1. d4 d5 2. Nc3 Nc6 3. Bf4 Bf5 4. Qd2 Qd7 5. o-o-o O–O–O *',
  twoGames: '[Event "One"]\n\n1. e4 e5 *\n\n[Event "Two"]\n\n1. d4 d5 *',
  blankInMoves: '1. e4 e5\n\n2. Nf3 Nc6 *',
  fenTag: '[SetUp "1"]\n[FEN "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"]\n\n1. e4 Kd7 2. e5 *',
  fenTagBlack: '[FEN "4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1"]\n\n1... Kd7 2. e5 *',
  badFenTag: '[FEN "4k3/8/8/8/8/8/4P3/4K3 w - - 0"]\n\n1. e4 *',
  illegalFenTag: '[FEN "8/8/8/8/8/8/4P3/4K3 w - - 0 1"]\n\n1. e4 *',
  illegalFirst: '1. e5 e5 2. Nf3 *',
  illegalLater: '1. e4 e5 2. Ke3 Nc6 *',
  nullMove: '1. e4 -- 2. d4 *',
  noMoves: '[Event "Empty"]\n[White "A"]\n\n*',
  empty: '',
  blank: '  \n\n  \n',
  textOnly: 'hello world',
  percentLines: '% a comment line\n[Event "P"]\n% another\n\n1. e4 e5 *',
  bom: '\ufeff[Event "Bom"]\n\n1. e4 *',
  crlf: '[Event "Crlf"]\r\n[White "W"]\r\n\r\n1. e4 e5\r\n2. Nf3 *\r\n',
  escapedTag: '[White "Li \\"Kid\\" Zhang"]\n[Black "back\\\\slash"]\n\n1. e4 *',
  inlineTags: '[Event "I"] [Site "S"] 1. e4 e5 *',
  resultInVariation: '1. e4 (1. d4 1-0) e5 0-1',
  unclosedComment: '1. e4 {never closed\n2. Nf3 *',
  unclosedVariation: '1. e4 (1. d4 d5 2. c4 e5 *',
  extraClose: '1. e4 ) e5 ) 2. Nf3 *',
  moveNumbersGlued: '1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 4.Ba4 Nf6 5.O-O Be7 *',
  longAlgebraic: '1. e2-e4 e7-e5 2. Ng1-f3 Nb8-c6 *',
  promotions: '[FEN "1r4k1/P1P5/8/8/8/8/8/4K3 w - - 0 1"]\n\n1. axb8=Q+ Kf7 2. c8=N *',
  enDash: '1. e4 e5 1–0',
  checkmate: '1. f3 e5 2. g4 Qh4# 0-1',
  dollarLong: '1. e4 $12345 e5 *',
  wordsAround: 'Game: 1. e4 (best) e5 ok 2. Nf3 *',
  doubledQuotes: '[Event "Study"]\n[White ""Socrates Expert""]\n[Black "Anand"]\n\n1. e4 e5 2. Nf3 *',
  strayQuotes: '[White "Fritz "the" machine"]\r\n[Black "C:\\dir\\"]\r\n\r\n1. d4 d5 *',
  looseTagsInline: '[Event "I"] [Site ""S""]\n[FEN "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"]\n\n1. e4 *',
  looseTagBeforeMoves: '[White ""X""] 1. e4 e5 *',
};
const pgn = Object.entries(pgnCases).map(([name, text]) => ({
  name,
  pgn: text,
  games: parsePgn(text).map((g) => ({
    fen: g.headers.get('FEN') ?? null,
    white: g.headers.get('White') ?? null,
    result: g.headers.get('Result'),
    mainline: [...g.moves.mainline()].map((d) => d.san),
  })),
  tree: loadTree(text, false),
}));

const check = process.argv.includes('--check');
const stale = [];
const write = (file, data) => {
  const text = JSON.stringify(data, null, 1) + '\n';
  if (!check) writeFileSync(join(here, file), text);
  else if (readFileSync(join(here, file), 'utf8') !== text) stale.push(file);
};
write('games.json', games);
write('fens.json', fens);
write('moves.json', { san, uci });
write('pgn.json', pgn);
if (stale.length > 0) {
  console.error(`vectors out of date: ${stale.join(', ')} (run node data/vectors/generate.mjs)`);
  process.exit(1);
}
console.log(`games ${games.length}, fens ${fens.length}, san ${san.length}, uci ${uci.length}, pgn ${pgn.length}`);
