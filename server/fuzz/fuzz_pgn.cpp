// PGN reader and game loading: any text is read without failing, and the loaded line replays.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "chess/game.h"
#include "chess/pgn.h"

using namespace pf::chess;

namespace {
// Aborting makes the fuzzer record the input as a crash.
void check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

// Every game read must carry one clock entry per main-line move, and replaying each node's UCI
// move from the root FEN must give back its SAN and resulting FEN.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<PgnGame> games = readPgn(text);
  for (const PgnGame& g : games) check(g.clockSeconds.size() == g.sanMainLine.size());
  (void)parsePgnHeaders(text);

  const GameLine line = loadPgnMainLine(text);
  check(games.empty() ? line.nodes.empty() : line.nodes.size() <= games[0].sanMainLine.size());
  std::optional<Position> pos = Position::fromFen(line.rootFen);
  check(pos.has_value());
  for (const GameNode& node : line.nodes) {
    const std::optional<Move> move = pos->parseUci(node.uci);
    check(move && pos->san(*move) == node.san);
    pos->play(*move);
    check(pos->fen() == node.fen);
  }
  return 0;
}
