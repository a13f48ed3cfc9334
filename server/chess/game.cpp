/*
 * Reads the first game of a PGN text into a flat list of nodes. Play starts from the start
 * position, or from the FEN tag's position when that tag reads as playable, and each SAN is reread
 * through readSanLikeTree. Each node stores the SAN and UCI that Position builds for the move, so
 * the texts are normalised, with the FEN and check state taken after the move is played. The order
 * matters: SAN and UCI need the position before play, and FEN and check need it after.
 */
#include "chess/game.h"

#include "chess/jstext.h"
#include "chess/pgn.h"

namespace pf::chess {

namespace {

constexpr std::string_view kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Annotation marks ("!?", "??") stuck to a move are dropped, check marks are kept.
std::string_view withoutAnnotation(std::string_view text) {
  // Scans back over a trailing run of + # ? !. If the run holds + or #, the text is kept whole:
  // "Nf3!?" becomes "Nf3" but "Qh5+!" is unchanged.
  std::size_t start = text.size();
  bool check = false;
  while (start > 0 && std::string_view("+#?!").find(text[start - 1]) != std::string_view::npos) {
    --start;
    check = check || text[start] == '+' || text[start] == '#';
  }
  return check ? text : text.substr(0, start);
}

}  // namespace

std::optional<Move> readSanLikeTree(const Position& pos, std::string_view text) {
  const std::string_view trimmed = jsTrim(text);
  if (std::optional<Move> move = pos.parseSan(withoutAnnotation(trimmed))) return move;
  // Falls back on the whole trimmed text when the shortened text does not read.
  return pos.parseSan(trimmed);
}

GameLine loadPgnMainLine(std::string_view pgn) {
  GameLine line{std::string(kStartFen), {}};
  const std::vector<PgnGame> games = readPgn(pgn);
  if (games.empty()) return line;
  const PgnGame& game = games.front();

  Position pos = Position::start();
  if (const std::optional<std::string> fen = game.tag("FEN")) {
    if (std::optional<Position> tagged = Position::fromFen(*fen)) {
      pos = *tagged;
      // rootFen keeps the tag text exactly as written; it is not rewritten by fen().
      line.rootFen = *fen;
    }
  }
  for (const std::string& san : game.sanMainLine) {
    const std::optional<Move> move = readSanLikeTree(pos, san);
    // Play stops at the first move that does not read, and later moves are dropped.
    if (!move) break;
    GameNode node;
    node.ply = static_cast<int>(line.nodes.size()) + 1;
    node.san = pos.san(*move);
    node.uci = Position::uci(*move);
    pos.play(*move);
    node.fen = pos.fen();
    node.isCapture = node.san.find('x') != std::string::npos;
    node.isCheck = pos.isCheck();
    node.isCastle = node.san.starts_with("O-O");
    line.nodes.push_back(std::move(node));
  }
  return line;
}

}  // namespace pf::chess
