// FEN reader: any text either fails or gives a position whose FEN, moves and SAN hold together.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "chess/french.h"
#include "chess/position.h"

using namespace pf::chess;

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Arbitrary bytes must either parse or be refused; neither path may crash.
  const std::optional<Position> pos = Position::fromFen(text);
  (void)describeBoard(text);
  if (!pos) return 0;

  // Written FEN reads back to itself.
  const std::string fen = pos->fen();
  const std::optional<Position> again = Position::fromFen(fen);
  check(again && again->fen() == fen);

  const std::vector<Move> moves = pos->legalMoves();
  // perft(1) counts exactly the legal moves.
  check(pos->perft(1) == moves.size());
  // Mate and stalemate must agree with an empty move list and the check flag.
  check(pos->isCheckmate() == (moves.empty() && pos->isCheck()));
  check(pos->isStalemate() == (moves.empty() && !pos->isCheck()));
  for (const Move& m : moves) {
    check(pos->isLegal(m));
    const std::string san = pos->san(m);
    const std::optional<Move> read = pos->parseSan(san);
    // Each move's SAN must read back to the same move.
    check(read && *read == m);
    check(pos->parseUci(Position::uci(m)) == m);
    (void)describeMove(fen, Position::uci(m));
    // A copy is played, so pos stays unchanged for the remaining moves.
    Position next = *pos;
    next.play(m);
    const std::optional<Position> after = Position::fromFen(next.fen());
    // The position after each move must round-trip through FEN.
    check(after && after->fen() == next.fen());
  }
  return 0;
}
