// Building the review record from evaluations given by hand.
#include "review/review_compose.h"

#include <gtest/gtest.h>

#include "chess/pgn.h"

namespace pf::server {
namespace {

using chess::Classification;

// Resizes evals to one entry per position (plies + 1, counting the start). Entries the test leaves
// out are value-initialised and extra ones are dropped. No top-two searches are passed.
GameReview reviewOf(const std::string& pgn, std::vector<PositionEval> evals) {
  const auto line = reviewedLine(pgn);
  evals.resize(line.nodes.size() + 1);
  return composeReview(chess::parsePgnHeaders(pgn), line, evals, {});
}

TEST(ReviewCompose, LongGamesAreCutAt140Moves) {
  std::string pgn;
  // 38 × 4 = 152 plies, past the cut.
  for (int i = 0; i < 38; ++i) pgn += "Nf3 Nf6 Ng1 Ng8 ";  // 152 moves
  const auto line = reviewedLine(pgn);
  // 140 plies give 141 positions: the start plus one after each ply. Ply numbers start at 1, so
  // the last is 140.
  EXPECT_EQ(line.nodes.size(), 140u);
  EXPECT_EQ(reviewPositions(line).size(), 141u);
  const auto r = reviewOf(pgn, {});
  ASSERT_EQ(r.plies.size(), 140u);
  EXPECT_EQ(r.plies.back().ply, 140);
  ASSERT_TRUE(r.opening);
  EXPECT_EQ(r.opening->eco, "A04");
}

TEST(ReviewCompose, CastlingMatchesTheEnginesMoveThroughItsSan) {
  const std::string pgn = "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. O-O *";
  std::vector<PositionEval> evals(9);
  // evals[6] is the position before White's seventh ply, 4. O-O. The engine names the move by its
  // king target (e1g1) while the played move reads e1h1, so only the equal SAN "O-O" can identify
  // it as the best move.
  evals[6] = {30, std::nullopt, "O-O", "e1g1", {}};
  // The position after castling is at -300 for White. The drop is ignored for the classification,
  // since the move was the engine's, but it sets the comment's closing verdict.
  evals[7] = {-300, std::nullopt, "Nf6", "g8f6", {}};  // a big drop after castling
  const auto r = reviewOf(pgn, evals);
  const auto& castle = r.plies[6];
  EXPECT_EQ(castle.uci, "e1h1");
  EXPECT_EQ(castle.classification, Classification::Best);
  EXPECT_EQ(castle.accuracy, 100);
  EXPECT_EQ(castle.bestUci, "e1g1");
  EXPECT_EQ(castle.playedText, "Petit roque");
  EXPECT_EQ(castle.commentFr, "Le meilleur coup de la position. Net avantage aux Noirs.");
}

TEST(ReviewCompose, ASearchWithoutLinesJudgesOnScoresAlone) {
  std::vector<PositionEval> evals(3);
  // With no best move known, the played move is taken as the best. The classification then rests
  // only on the change in scores: Black's win chance goes from 32.4 to 5.0.
  evals[1] = {200, std::nullopt, "", "", {}};  // no best move known before 1...e5
  evals[2] = {800, std::nullopt, "Nf3", "g1f3", {}};
  const auto r = reviewOf("1. e4 e5 *", evals);
  const auto& p = r.plies[1];
  EXPECT_EQ(p.bestUci, "e7e5");
  EXPECT_EQ(p.bestSan, "e5");
  EXPECT_EQ(p.bestText, "Le pion e7 avance en e5");
  EXPECT_EQ(p.classification, Classification::Blunder);  // 32.4 -> 5.0 for Black
  EXPECT_EQ(p.evalCpWhite, 800);
}

TEST(ReviewCompose, SummariesOfAOneMoveGame) {
  // Only two evaluations are given, matching the 2 positions of a one-move game, so the resize
  // keeps both.
  std::vector<PositionEval> evals = {{20, std::nullopt, "d4", "d2d4", {}},
                                     {-150, std::nullopt, "e5", "e7e5", {}}};
  const auto r = reviewOf("[White \"A\"]\n\n1. f3 *", evals);
  EXPECT_EQ(r.headers.white, "A");
  // A missing Black header is filled with "Noirs". A side that made no move reports 100 accuracy
  // and zero counts.
  EXPECT_EQ(r.headers.black, "Noirs");
  EXPECT_EQ(r.blackSummary.accuracy, 100);
  EXPECT_EQ(r.blackSummary.best + r.blackSummary.blunder, 0);
  EXPECT_EQ(r.whiteSummary.accuracy, r.plies[0].accuracy);
  EXPECT_EQ(r.whiteSummary.mistake, 1);  // 51.8 -> 36.5
  EXPECT_EQ(r.plies[0].commentFr,
            "On passe de « position équilibrée » à « net avantage aux Noirs ». "
            "Il fallait jouer : le pion d2 avance en d4.");
}

TEST(ReviewCompose, NoMovesGivesTheEmptyReview) {
  // An empty text, headers with no moves, and an illegal first move all give an empty review with
  // no opening.
  for (const char* pgn : {"", "[White \"A\"]\n\n*", "1. e5 e4 *"}) {
    const auto r = reviewOf(pgn, {});
    EXPECT_TRUE(r.plies.empty()) << pgn;
    EXPECT_EQ(r.opening, std::nullopt);
    EXPECT_EQ(r.whiteSummary.accuracy, 100);
  }
}

}  // namespace
}  // namespace pf::server
