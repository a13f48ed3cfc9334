// SAN and UCI readers: whatever they accept is a legal move that writes back to the same move.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "chess/game.h"
#include "chess/position.h"

using namespace pf::chess;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// The start position and four positions read from FEN, built once on first call; each FEN is
// dereferenced unchecked, so each must parse.
const std::array<Position, 5>& positions() {
  static const std::array<Position, 5> all = {
      Position::start(),
      *Position::fromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"),
      *Position::fromFen("1r4k1/P1P5/8/8/8/8/8/4K3 w - - 0 1"),
      *Position::fromFen("rnbqkbnr/ppp2ppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3"),
      *Position::fromFen("Q3Q3/8/8/8/8/8/3k4/Q6K w - - 0 1"),
  };
  return all;
}

// A refused text is fine; an accepted move must be legal, and its SAN written out must read back
// as the same move after normalize.
void accepted(const Position& pos, const std::optional<Move>& move) {
  if (!move) return;
  check(pos.isLegal(*move));
  const std::optional<Move> back = pos.parseSan(pos.san(*move));
  check(back && *back == pos.normalize(*move));
}

}  // namespace

// The same bytes are tried on each position as SAN, through the tree-style reader, and as UCI.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const Position& pos : positions()) {
    accepted(pos, pos.parseSan(text));
    accepted(pos, readSanLikeTree(pos, text));
    accepted(pos, pos.parseUci(text));
  }
  return 0;
}
