// The server's extra verdicts: the rules on built lines, then reviews of positions built for them
// with the real Stockfish.
#include "review/special_moves.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <nlohmann/json.hpp>

#include "api/records_json.h"
#include "engine/engine_pool.h"
#include "review/review_runner.h"

namespace pf::server {
namespace {

using chess::Classification;
using chess::Color;

chess::Position at(const char* fen) {
  return *chess::Position::fromFen(fen);
}

TEST(SpecialMoves, SacrificesAreMaterialGivenUpAndKeptDown) {
  // White: bishop d3, knight f3; Black king g8 behind h7.
  const char* greekGift = "rnbq1rk1/pppp1ppp/4p3/8/3P4/3B1N2/PPP2PPP/RNBQK2R w KQ - 0 1";
  struct Case {
    const char* fen;
    std::vector<std::string> line;
    bool sacrifice;
  } cases[] = {
      // Bishop for a pawn, still down after the next pair of moves.
      {greekGift, {"d3h7", "g8h7", "f3g5", "h7g8"}, true},
      // Bishop for a pawn with only the reply known.
      {greekGift, {"d3h7", "g8h7"}, true},
      // The bishop is not taken: nothing given up.
      {greekGift, {"d3h7", "g8h8", "f3g5", "g7g6"}, false},
      // Rook for a knight (an exchange): two points.
      {"4k3/8/5n2/8/8/8/8/4KR2 w - - 0 1", {"f1f6", "e8e7"}, false},
      {"4k3/6p1/5n2/8/8/8/8/4KR2 w - - 0 1", {"f1f6", "g7f6"}, true},
      // A pawn gambit is one point only.
      {"4k3/8/8/3p4/8/8/4P3/4K3 w - - 0 1", {"e2e4", "d5e4"}, false},
      // Without the opponent's reply nothing is known.
      {"rnbqkbnr/ppp1pppp/8/3p4/2P5/8/PP1PPPPP/RNBQKBNR b KQkq - 0 2", {"d5c4"}, false},
      // A knight taken, then taken back: nothing given up at the end of the stretch.
      {"4k3/1b6/8/8/8/5N2/6P1/4K3 w - - 0 1", {"e1e2", "b7f3", "g2f3", "e8e7"}, false},
      // A plain trade.
      {"4k3/8/4p3/3n4/8/2N5/8/4K3 w - - 0 1", {"c3d5", "e6d5"}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isSacrifice(at(c.fen), c.line), c.sacrifice) << c.fen << " " << c.line.front();
}

TEST(SpecialMoves, GreatNeedsTheOnlyGoodMove) {
  struct Case {
    Color mover;
    TopTwo top;
    bool great;
  } cases[] = {
      {Color::White, {"b5c7", "Nc7+", 350, -200}, true},
      {Color::White, {"b5c7", "Nc7+", 40, 10}, false},
      {Color::White, {"b5c7", "Nc7+", 350, std::nullopt}, false},
      {Color::White, {"a2a3", "a3", 350, -200}, false},   // the engine prefers another move
      {Color::Black, {"b5c7", "Nc7+", -350, 200}, true},  // scores are White's side
      {Color::Black, {"b5c7", "Nc7+", 350, -200}, false},
      {Color::White, {"xxxx", "Nc7+", 350, -200}, true},  // matched on SAN (castling)
  };
  for (const auto& c : cases)
    EXPECT_EQ(isGreat(c.mover, "b5c7", "Nc7+", c.top), c.great)
        << c.top.firstCp << " " << (c.top.secondCp ? *c.top.secondCp : 0);
  // Exactly ten points is enough: find the first second-line score that loses ten.
  int cp = 200;
  while (moverChance(Color::White, 200) - moverChance(Color::White, cp) < 10) --cp;
  EXPECT_TRUE(isGreat(Color::White, "b5c7", "Nc7+", {"b5c7", "Nc7+", 200, cp}));
  EXPECT_FALSE(isGreat(Color::White, "b5c7", "Nc7+", {"b5c7", "Nc7+", 200, cp + 1}));
}

TEST(SpecialMoves, GreatCandidatesSkipForcedMovesAndRecaptures) {
  // The knight on c3 has just taken there: taking it back is a plain recapture.
  const auto pos = at("4k3/8/8/8/8/2n5/3Q4/4K3 w - - 0 1");
  EXPECT_FALSE(greatCandidate(pos, *pos.parseUci("d2c3"), true, chess::parseSquare("c3")));
  EXPECT_TRUE(greatCandidate(pos, *pos.parseUci("d2c3"), true, std::nullopt));
  EXPECT_TRUE(greatCandidate(pos, *pos.parseUci("d2c3"), true, chess::parseSquare("e4")));
  EXPECT_FALSE(greatCandidate(pos, *pos.parseUci("d2c3"), false, std::nullopt));
  // In check from a protected queen: the rook must take it, the only legal move.
  const auto forced = at("5rQk/6pp/7N/8/8/8/6PP/7K b - - 1 1");
  ASSERT_EQ(forced.legalMoves().size(), 1u);
  EXPECT_FALSE(greatCandidate(forced, *forced.parseUci("f8g8"), true, std::nullopt));
}

TEST(SpecialMoves, MissedWinFollowsTheOpponentsError) {
  using C = Classification;
  struct Case {
    C base;
    std::optional<C> previous;
    double before, after;
    bool missed;
  } cases[] = {
      {C::Blunder, C::Blunder, 95, 40, true},     {C::Mistake, C::Mistake, 72, 58, true},
      {C::Mistake, C::Blunder, 70, 55, true},      // 70 is winning
      {C::Mistake, C::Blunder, 69.9, 55, false},   // not winning before
      {C::Mistake, C::Blunder, 95, 80, false},     // still winning after
      {C::Blunder, C::Inaccuracy, 95, 40, false},  // the opponent only slipped
      {C::Blunder, std::nullopt, 95, 40, false},   // first move of the game
      {C::Inaccuracy, C::Blunder, 75, 66, false},  // a small loss is not a missed win
  };
  for (const auto& c : cases)
    EXPECT_EQ(isMissedWin(c.base, c.previous, c.before, c.after), c.missed)
        << c.before << " -> " << c.after;
}

// Reviews on the real engine.
class SpecialMovesReview : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EngineSettings s;
    s.path = PAWNFORGE_STOCKFISH;
    pool_ = new EnginePool(s, 2);
  }
  static void TearDownTestSuite() { delete pool_; }

  static GameReview review(const std::string& pgn) {
    std::promise<ReviewOutcome> done;
    runReview(*pool_, pool_->openGroup(), pgn, ReviewBudget::Deep,
              [&](ReviewOutcome o) { done.set_value(std::move(o)); });
    auto outcome = done.get_future().get();
    EXPECT_TRUE(outcome.review) << outcome.error;
    return outcome.review ? *outcome.review : GameReview{};
  }
  static EnginePool* pool_;
};
EnginePool* SpecialMovesReview::pool_ = nullptr;

TEST_F(SpecialMovesReview, TheOnlyWinningForkIsGreat) {
  const auto r = review(
      "[SetUp \"1\"]\n[FEN \"r3k3/pp6/8/1N6/8/8/PP6/4K3 w - - 0 1\"]\n\n1. Nc7+ Kd7 2. Nxa8 *");
  ASSERT_EQ(r.plies.size(), 3u);
  EXPECT_EQ(r.plies[0].classification, Classification::Great);
  EXPECT_EQ(r.plies[0].commentFr.rfind("Le meilleur coup de la position.", 0), 0u);
  // Each class in its own row: the fork and the rook taken after it are both the only winning
  // moves.
  EXPECT_EQ(r.whiteSummary.great, 2);
  EXPECT_EQ(r.whiteSummary.best, 0);
}

TEST_F(SpecialMovesReview, TheQueenSacrificeBeforeSmotheredMateIsBrilliant) {
  const auto r = review(
      "[SetUp \"1\"]\n[FEN \"5r1k/6pp/7N/8/2Q5/8/6PP/7K w - - 0 1\"]\n\n1. Qg8+ Rxg8 2. Nf7# *");
  ASSERT_EQ(r.plies.size(), 3u);
  EXPECT_EQ(r.plies[0].classification, Classification::Brilliant);
  EXPECT_EQ(r.plies[1].classification, Classification::Best);  // the only legal move
  EXPECT_EQ(r.plies[2].evalCpWhite, 10000);
  EXPECT_EQ(r.plies[2].commentFr, "Le meilleur coup de la position. Échec et mat.");
}

TEST_F(SpecialMovesReview, IgnoringAHangingQueenIsAMissedWin) {
  const auto r =
      review("[SetUp \"1\"]\n[FEN \"4k3/8/8/7q/8/8/3R4/6K1 b - - 0 1\"]\n\n1... Qd5 2. Kf1 *");
  ASSERT_EQ(r.plies.size(), 2u);
  EXPECT_EQ(r.plies[0].classification, Classification::Blunder);
  EXPECT_EQ(r.plies[1].classification, Classification::MissedWin);
  EXPECT_EQ(r.plies[1].bestSan, "Rxd5");
  const std::string ending = " Il fallait jouer : la tour d2 prend la dame en d5.";
  const auto& comment = r.plies[1].commentFr;
  ASSERT_GT(comment.size(), ending.size());
  EXPECT_EQ(comment.substr(comment.size() - ending.size()), ending);
  EXPECT_EQ(r.whiteSummary.missedWin, 1);  // its own row
  EXPECT_EQ(r.whiteSummary.blunder, 0);
  EXPECT_EQ(r.blackSummary.blunder, 1);
}

}  // namespace
}  // namespace pf::server

namespace pf::server {
namespace {

// Both engines of the pool share the searches; the record must not depend on which took
// which, nor on the run, and must be the interface's own (the recorded vectors).
TEST_F(SpecialMovesReview, TheOperaGameGivesTheRecordedReviewOnEveryRun) {
  std::ifstream in(std::string(PAWNFORGE_DATA_DIR) + "/vectors/review-expected.json");
  const auto expected = nlohmann::json::parse(in);
  std::ifstream games(std::string(PAWNFORGE_DATA_DIR) + "/vectors/famous-games.json");
  std::string pgn;
  for (const auto& g : nlohmann::json::parse(games))
    if (g["name"] == "opera") pgn = g["pgn"];
  nlohmann::json recorded;
  for (const auto& r : expected)
    if (r["name"] == "opera" && r["budget"] == "quick") recorded = r["review"];
  ASSERT_FALSE(pgn.empty());
  std::string first;
  for (int run = 0; run < 2; ++run) {
    std::promise<ReviewOutcome> done;
    runReview(*pool_, pool_->openGroup(), pgn, ReviewBudget::Quick,
              [&](ReviewOutcome o) { done.set_value(std::move(o)); });
    auto outcome = done.get_future().get();
    ASSERT_TRUE(outcome.review) << outcome.error;
    auto got = toJson(*outcome.review);
    if (run == 0) first = got.dump();
    EXPECT_EQ(got.dump(), first);
    ASSERT_EQ(got["plies"].size(), recorded["plies"].size());
    for (std::size_t i = 0; i < got["plies"].size(); ++i) {
      got["plies"][i].erase("winPercentWhite");
      auto want = recorded["plies"][i];
      want.erase("winPercentWhite");
      EXPECT_EQ(got["plies"][i], want) << "ply " << i + 1;
    }
    EXPECT_EQ(got["whiteSummary"], recorded["whiteSummary"]);
    EXPECT_EQ(got["blackSummary"], recorded["blackSummary"]);
  }
}

}  // namespace
}  // namespace pf::server
