/*
 * Unit tests for Position and pvToSan. They cover castling written as a two-square step or as king
 * takes rook, refusal of bad moves with no change to the position, independence of copies, how the
 * clocks are written to FEN, and a principal variation cut at its first unplayable move. Each test
 * builds a position from FEN through at() or Position::start(), plays or checks moves, and
 * compares FEN, SAN or UCI text.
 */
#include "chess/position.h"

#include <gtest/gtest.h>

using namespace pf::chess;

namespace {

// A bad FEN records a non-fatal failure and falls back to the start position, so the test keeps
// running and its later checks fail where they differ.
Position at(const char* fen) {
  std::optional<Position> pos = Position::fromFen(fen);
  EXPECT_TRUE(pos) << fen;
  return pos.value_or(Position::start());
}

constexpr const char* kCastling = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";

}  // namespace

TEST(Position, CastlingAcceptedInBothFormsAndPlaysTheSame) {
  const Position pos = at(kCastling);
  const std::optional<Move> twoSquares = pos.parseUci("e1g1");
  const std::optional<Move> takesRook = pos.parseUci("e1h1");
  ASSERT_TRUE(twoSquares && takesRook);
  // Each keeps its own text: the tree tells children apart by it.
  EXPECT_EQ(Position::uci(*twoSquares), "e1g1");
  EXPECT_EQ(Position::uci(*takesRook), "e1h1");
  // normalize turns the two-square form into the king-takes-rook form, which is the form the
  // generator produces.
  EXPECT_EQ(pos.normalize(*twoSquares), *takesRook);
  EXPECT_EQ(pos.san(*twoSquares), "O-O");
  Position a = pos, b = pos;
  a.play(*twoSquares);
  b.play(*takesRook);
  EXPECT_EQ(a.fen(), "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1");
  EXPECT_EQ(a.fen(), b.fen());
  // Generated once, as king takes rook.
  int castles = 0;
  // Counts generated moves from e1 (square 4) to g1 (6) or h1 (7); a total of one means short
  // castling is not listed in both forms.
  for (const Move& m : pos.legalMoves()) castles += m.from == 4 && (m.to == 7 || m.to == 6);
  EXPECT_EQ(castles, 1);
}

TEST(Position, IllegalOrOutOfRangeMovesAreRefusedWithoutHarm) {
  const Position pos = Position::start();
  // In order: a from-square below 0, a to-square past 63, a promotion on a plain pawn push, a
  // black pawn (e7 to e5) on White's turn, castling with pieces in the way, and a move that stays
  // on a1.
  for (const Move& m :
       {Move{-1, 12, std::nullopt}, Move{12, 64, std::nullopt}, Move{12, 28, Role::Queen},
        Move{52, 36, std::nullopt}, Move{4, 6, std::nullopt}, Move{0, 0, std::nullopt}}) {
    EXPECT_FALSE(pos.isLegal(m));
    EXPECT_EQ(pos.san(m), "--");
  }
  EXPECT_FALSE(pos.parseUci("e2e5"));
  EXPECT_FALSE(pos.parseUci("e7e5"));
  EXPECT_FALSE(pos.parseUci("e2e4x"));
  // The FEN still matching the start shows that none of the refused calls changed the position.
  EXPECT_EQ(pos.fen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
}

TEST(Position, CopiesAreIndependent) {
  const Position start = Position::start();
  Position next = start;
  next.play(*next.parseUci("e2e4"));
  EXPECT_EQ(start.fen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  // No en-passant square written: no black pawn can take.
  EXPECT_EQ(next.fen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
}

TEST(Position, ClocksAreBoundedWhenWritten) {
  Position pos = at("4k3/8/8/8/8/8/8/4K2R w - - 149 9999");
  pos.play(*pos.parseUci("h1h2"));
  pos.play(*pos.parseUci("e8e7"));
  // Internally the counters reach 151 and 10000, as the next two lines check, yet the FEN shows
  // 150 and 9999.
  EXPECT_EQ(pos.fen(), "8/4k3/8/8/8/8/7R/4K3 w - - 150 9999");
  EXPECT_EQ(pos.halfmoves(), 151);
  EXPECT_EQ(pos.fullmoves(), 10000);
}

TEST(PvToSan, StopsAtTheFirstMoveThatDoesNotPlay) {
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  struct Case {
    const char* fen;
    std::vector<std::string> uci;
    std::vector<std::string> san;
  };
  for (const Case& c : {
           // Black's third move here is e2e4, which Black cannot play, so the result keeps only
           // the first two moves.
           Case{start, {"e2e4", "e7e5", "g1f3"}, {"e4", "e5", "Nf3"}},
           Case{start, {"e2e4", "e7e5", "e2e4", "g8f6", "g1f3", "b8c6"}, {"e4", "e5"}},
           Case{start, {"e2e4", "zz", "g1f3"}, {"e4"}},
           Case{start, {"f2f3", "e7e5", "g2g4", "d8h4"}, {"f3", "e5", "g4", "Qh4#"}},
           Case{kCastling, {"e1g1", "e8c8"}, {"O-O", "O-O-O"}},
           Case{"7k/P7/8/8/8/8/8/K7 w - - 0 1", {"a7a8"}, {}},
           Case{"7k/P7/8/8/8/8/8/K7 w - - 0 1", {"a7a8q"}, {"a8=Q+"}},
           Case{"not a fen", {"e2e4"}, {}},
           Case{"8/8/8/8/8/8/8/8 w - - 0 1", {"e2e4"}, {}},
       }) {
    EXPECT_EQ(pvToSan(c.fen, c.uci), c.san) << c.fen;
  }
}
