// Move generation checked against Stockfish itself: same node counts, move by move.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "chess/position.h"

using namespace pf::chess;

namespace {

struct PerftCase {
  const char* name;
  const char* fen;
  int depth;
  std::uint64_t nodes;  // the published count as a second witness, 0 when there is none
};

// Stockfish's "go perft" divide: move -> nodes, plus the total under "".
std::map<std::string, std::uint64_t> stockfishDivide(const std::string& fen, int depth) {
  char path[] = "/tmp/pf-perft-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  const std::string commands =
      "position fen " + fen + "\ngo perft " + std::to_string(depth) + "\nquit\n";
  const bool written =
      write(fd, commands.data(), commands.size()) == static_cast<ssize_t>(commands.size());
  close(fd);
  std::map<std::string, std::uint64_t> divide;
  if (written) {
    const std::string cmd = std::string(PF_STOCKFISH) + " < " + path + " 2>/dev/null";
    if (FILE* out = popen(cmd.c_str(), "r")) {
      char buf[512];
      while (fgets(buf, sizeof buf, out)) {
        std::string line(buf);
        const std::size_t colon = line.find(": ");
        if (colon == std::string::npos) continue;
        const std::string key = line.substr(0, colon);
        const std::uint64_t n = std::strtoull(line.c_str() + colon + 2, nullptr, 10);
        divide[key == "Nodes searched" ? "" : key] = n;
      }
      pclose(out);
    }
  }
  unlink(path);
  return divide;
}

// Our divide, with castling written as the engine writes it (king's two-square step).
std::map<std::string, std::uint64_t> ourDivide(const Position& pos, int depth) {
  std::map<std::string, std::uint64_t> divide;
  std::uint64_t total = 0;
  for (const Move& m : pos.legalMoves()) {
    Move shown = m;
    if (const auto target = pos.at(m.to); target && target->color == pos.turn())
      shown.to = makeSquare(m.to > m.from ? 6 : 2, rankOf(m.from));
    Position next = pos;
    next.play(m);
    const std::uint64_t n = next.perft(depth - 1);
    divide[Position::uci(shown)] = n;
    total += n;
  }
  divide[""] = total;
  return divide;
}

void PrintTo(const PerftCase& c, std::ostream* os) {
  *os << c.fen << " depth " << c.depth;
}

class Perft : public testing::TestWithParam<PerftCase> {};

TEST_P(Perft, MatchesStockfish) {
  const PerftCase& c = GetParam();
  const std::optional<Position> pos = Position::fromFen(c.fen);
  ASSERT_TRUE(pos);
  const auto expected = stockfishDivide(c.fen, c.depth);
  ASSERT_TRUE(expected.contains("")) << "no answer from " << PF_STOCKFISH;
  if (c.nodes) {
    EXPECT_EQ(expected.at(""), c.nodes);
  }
  EXPECT_EQ(ourDivide(*pos, c.depth), expected);
}

// The usual suite (start, Kiwipete, positions 3 to 6, position 4 mirrored) plus positions
// aimed at en passant pins, castling through attacks and promotions.
INSTANTIATE_TEST_SUITE_P(
    StandardSuite, Perft,
    testing::Values(
        PerftCase{"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5, 4865609},
        PerftCase{"kiwipete",
                  "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4,
                  4085603},
        PerftCase{"position3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 6, 11030083},
        PerftCase{"position4", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                  4, 422333},
        PerftCase{"position4mirrored",
                  "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 4, 422333},
        PerftCase{"position5", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4,
                  2103487},
        PerftCase{"position6",
                  "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4,
                  3894594},
        PerftCase{"epPinnedOnRank", "8/8/8/K2pP2q/8/8/8/7k w - d6 0 1", 4, 0},
        PerftCase{"promotions", "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 5, 3605103},
        PerftCase{"castlingThroughChecks", "r3k2r/8/8/8/3pPp2/8/8/R3K1RR b KQkq e3 0 1", 4, 0}),
    [](const testing::TestParamInfo<PerftCase>& p) { return std::string(p.param.name); });

}  // namespace
