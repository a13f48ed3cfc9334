// The diagnosis figures on three short games of the fixtures, with engine evaluations written
// by hand so that every figure can be worked out on paper (win% = 50 + 50 * (2 / (1 +
// e^(-0.00368208 * cp)) - 1), scores held within +-1500; accuracy = 103.1668 * e^(-0.04354 *
// loss) - 3.1669).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "chess/position.h"
#include "chesscom/scan_runner.h"
#include "chesscom/scan_texts.h"
#include "chesscom/upstream.h"

namespace pf::server {
namespace {

std::string fixture(const std::string& path) {
  std::ifstream in(std::string(PF_TEST_DIR) + "/fixtures/chesscom/" + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The three games of "trois_parties", oldest first:
//   A (White, win)  1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7#                         blitz 300
//   B (Black, loss) 1. e4 g5 2. d4 f6 3. Qh5#                                        blitz 180+2
//   C (White, draw) from k7/8/1K6/8/8/8/8/2Q5 w - - 0 40: 40. Qc2 Kb8 41. Qc6 stalemate, bullet 60
std::vector<ScanGame> threeGames() {
  std::vector<ScanGame> games;
  for (const auto& g : readMonth(fixture("player/trois_parties/games/2026/11.json")))
    games.push_back(prepareGame(*toChessComGame(g, "trois_parties")));
  return games;
}

PositionEval eval(int cp, std::string san = "", std::string uci = "") {
  PositionEval e;
  e.cp = cp;
  e.bestSan = std::move(san);
  e.bestUci = std::move(uci);
  return e;
}

// Evaluations of the positions the diagnosis asks for, White's view.
std::vector<PositionEvals> handEvals(const std::vector<ScanGame>& games) {
  std::vector<PositionEvals> all;
  for (const auto& g : games) all.emplace_back(g.fens.size());
  auto& a = all[0];
  a[0] = eval(30, "e4", "e2e4");   // 1. e4 is the engine's move: 100
  a[2] = eval(40, "Nf3", "g1f3");  // 2. Bc4: 53.68 -> 52.30, loss 1.38: best, 94.0
  a[3] = eval(25);
  a[4] = eval(30, "Nf3", "g1f3");  // 3. Qh5: 52.76 -> 50, loss 2.76: good, 88.3
  a[5] = eval(0);
  a[6] = eval(9990, "Qxf7#", "h5f7");  // 4. Qxf7#: 100
  auto& b = all[1];
  b[1] = eval(35, "e5", "e7e5");  // 1... g5: 46.78 -> 36.53, loss 10.25: mistake, 62.9
  b[2] = eval(150);
  b[3] = eval(180, "Bg7", "f8g7");  // 2... f6: 34.01 -> 0.40, loss 33.61: blunder, 20.7
  b[4] = eval(9990, "Qh5#", "d1h5");
  auto& c = all[2];
  c[0] = eval(9990, "Qc8#", "c1c8");  // 40. Qc2: 99.60 -> 99.60: excellent by the loss, 100
  c[1] = eval(9980, "Kb8", "a8b8");
  c[2] = eval(9980, "Qc7+", "c2c7");  // 41. Qc6 stalemates: 99.60 -> 50, loss 49.60: blunder, 8.7
  c[3] = eval(0);
  return all;
}

TEST(ScanGames, OnlyThePlayersMovesAreSearchedAndBestMovesNeedNoSecondSearch) {
  const auto games = threeGames();
  ASSERT_EQ(games.size(), 3u);
  const auto evals = handEvals(games);
  const std::vector<std::vector<std::size_t>> before = {{0, 2, 4, 6}, {1, 3}, {0, 2}};
  // A's mate and its engine-best first move need nothing after them.
  const std::vector<std::vector<std::size_t>> after = {{3, 5}, {2, 4}, {1, 3}};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(positionsBefore(games[k]), before[k]) << k;
    EXPECT_EQ(positionsAfter(games[k], evals[k]), after[k]) << k;
  }
}

TEST(ScanGames, MovesAreJudgedWithTheReviewsRules) {
  const auto games = threeGames();
  const auto evals = handEvals(games);
  using C = chess::Classification;
  struct Expected {
    int moveNumber;
    const char* san;
    double accuracy;
    C verdict;
  };
  const std::vector<std::vector<Expected>> expected = {
      {{1, "e4", 100, C::Best},
       {2, "Bc4", 94.0, C::Excellent},
       {3, "Qh5", 88.3, C::Good},
       {4, "Qxf7#", 100, C::Best}},
      {{1, "g5", 62.9, C::Mistake}, {2, "f6", 20.7, C::Blunder}},
      {{40, "Qc2", 100, C::Excellent}, {41, "Qc6", 8.7, C::Blunder}}};
  for (std::size_t k = 0; k < 3; ++k) {
    const auto moves = judgePlayerMoves(games[k], evals[k]);
    ASSERT_EQ(moves.size(), expected[k].size()) << k;
    for (std::size_t i = 0; i < moves.size(); ++i) {
      SCOPED_TRACE(expected[k][i].san);
      EXPECT_EQ(moves[i].moveNumber, expected[k][i].moveNumber);
      EXPECT_EQ(moves[i].san, expected[k][i].san);
      EXPECT_DOUBLE_EQ(moves[i].accuracy, expected[k][i].accuracy);
      EXPECT_EQ(moves[i].classification, expected[k][i].verdict);
    }
  }
  // Clocks: 2... f6 left 3:01.0 after 3:00.5 with 2 s added: 1.5 s spent with 180.5 s left.
  const auto b = judgePlayerMoves(games[1], evals[1]);
  EXPECT_DOUBLE_EQ(*b[1].secondsSpent, 1.5);
  EXPECT_DOUBLE_EQ(*b[1].clockBefore, 180.5);
  // The first move of a game counts from the starting time: 300 - 298.1.
  const auto a = judgePlayerMoves(games[0], evals[0]);
  EXPECT_NEAR(*a[0].secondsSpent, 1.9, 1e-9);
}

TEST(ScanFigures, EveryFigureOfTheThreeGames) {
  const auto games = threeGames();
  const auto evals = handEvals(games);
  std::vector<JudgedGame> judged;
  for (std::size_t k = 0; k < 3; ++k)
    judged.push_back({&games[k], judgePlayerMoves(games[k], evals[k])});
  const auto s = composeScan(judged);

  EXPECT_EQ(s.gamesAnalyzed, 3);
  EXPECT_DOUBLE_EQ(s.overallWinRatePct, 50);  // a win, a loss, a draw
  // Games: A (100 + 94 + 88.3 + 100) / 4 = 95.575 -> 95.6; B (62.9 + 20.7) / 2 = 41.8;
  // C (100 + 8.7) / 2 = 54.35 -> 54.4; mean 63.93 -> 63.9.
  EXPECT_DOUBLE_EQ(s.overallAccuracy, 63.9);
  // Moves 1-10: the six moves of A and B, 465.9 / 6 = 77.65 -> 77.7 (halves up); moves 11-26:
  // none; 27 and after: C's two moves.
  EXPECT_DOUBLE_EQ(s.phases.accuracy[0], 77.7);
  EXPECT_DOUBLE_EQ(s.phases.accuracy[1], 100);
  EXPECT_DOUBLE_EQ(s.phases.accuracy[2], 54.4);
  EXPECT_EQ(s.phases.moves, (std::array<int, 3>{6, 0, 2}));
  EXPECT_EQ(s.phases.blunders, (std::array<int, 3>{1, 0, 1}));
  EXPECT_EQ(s.totalBlunders, 2);
  // f6 took 1.5 s with 3 minutes left; Qc6 came with 19.5 s left.
  EXPECT_EQ(s.impulsiveBlunders, 1);
  EXPECT_EQ(s.timeTroubleBlunders, 1);

  // The opening table names A (1. e4 e5 2. Bc4) and B (1. e4 g5); C starts from a set-up
  // position and has no opening. With one game each, both are kept.
  ASSERT_EQ(s.bestOpenings.size(), 1u);
  EXPECT_EQ(s.bestOpenings[0].eco, "C20");
  EXPECT_EQ(s.bestOpenings[0].games, 1);
  EXPECT_DOUBLE_EQ(s.bestOpenings[0].winRatePct, 100);
  ASSERT_EQ(s.weakestOpenings.size(), 1u);
  EXPECT_EQ(s.weakestOpenings[0].eco, "B00");
  EXPECT_EQ(s.weakestOpenings[0].name, "Ouverture du Pion Roi");
  EXPECT_DOUBLE_EQ(s.weakestOpenings[0].winRatePct, 0);

  // Worst first: Qc6 gave away 49.6 points of winning chance, f6 33.6.
  ASSERT_EQ(s.criticalBlunders.size(), 2u);
  const auto& qc6 = s.criticalBlunders[0];
  EXPECT_EQ(qc6.playedSan, "Qc6");
  EXPECT_EQ(qc6.moveNumber, 41);
  EXPECT_DOUBLE_EQ(qc6.evalDropPawns, 15.0);  // mate held at 15 pawns, to a dead draw
  EXPECT_EQ(qc6.fenBefore, "1k6/8/1K6/8/8/8/2Q5/8 w - - 2 41");
  EXPECT_EQ(qc6.bestUci, "c2c7");
  EXPECT_EQ(qc6.playerColor, chess::Color::White);
  EXPECT_EQ(qc6.gameLabel, "trois_parties contre ChessTonton, bullet du 24/11/2026");
  const auto& f6 = s.criticalBlunders[1];
  EXPECT_EQ(f6.playedSan, "f6");
  EXPECT_EQ(f6.moveNumber, 2);
  EXPECT_DOUBLE_EQ(f6.evalDropPawns, 13.2);  // -1.8 to -15 for Black
  EXPECT_EQ(f6.bestUci, "f8g7");
  EXPECT_EQ(f6.playerColor, chess::Color::Black);

  // The weakest phase first, then the weakest opening, then the hasty blunder.
  ASSERT_EQ(s.trainingPriorities.size(), 3u);
  EXPECT_EQ(
      s.trainingPriorities[0].rfind(
          "Finale (à partir du coup 27) : 54,4 % de précision et 1 gaffe sur 2 coups joués", 0),
      0u)
      << s.trainingPriorities[0];
  EXPECT_EQ(s.trainingPriorities[1].rfind(
                "Ouverture du Pion Roi (B00) : 0 % de réussite sur 1 partie.", 0),
            0u)
      << s.trainingPriorities[1];
  EXPECT_EQ(s.trainingPriorities[2].rfind("1 gaffe jouée en moins de 2,5 s", 0), 0u)
      << s.trainingPriorities[2];
  EXPECT_EQ(s.coachSynthesis,
            "Sur 3 parties, tu marques 50 % des points (1 victoire, 1 nulle, 1 défaite) avec une "
            "précision moyenne de 63,9 %. Ta phase la plus solide : l'ouverture (77,7 %) ; la plus "
            "fragile : la finale (54,4 %, 1 gaffe). Stockfish relève 2 gaffes, dont 1 par "
            "impulsivité et 1 en Zeitnot. Ouverture la plus rentable : Début Ouvert (1.e4 e5) "
            "(100 %) ; la plus fragile : Ouverture du Pion Roi (0 %).");
}

TEST(ScanFigures, OpeningsPlayedOnceGiveWayToRepeatedOnes) {
  // Five games: two C20 wins, two B00 (win, loss), one D00 loss.
  auto base = threeGames();
  std::vector<ScanGame> games;
  const auto add = [&](std::size_t from, std::optional<bool> won, const char* eco) {
    auto g = base[from];
    g.game.playerWon = won;
    g.opening = chess::Opening{eco, eco};
    games.push_back(g);
  };
  add(0, true, "C20");
  add(0, true, "C20");
  add(1, true, "B00");
  add(1, false, "B00");
  add(1, false, "D00");
  std::vector<JudgedGame> judged;
  for (const auto& g : games) judged.push_back({&g, {}});
  const auto s = scanFigures(judged);
  ASSERT_EQ(s.bestOpenings.size(), 2u);
  EXPECT_EQ(s.bestOpenings[0].eco, "C20");
  EXPECT_EQ(s.bestOpenings[1].eco, "B00");  // 50 % counts as a strength
  EXPECT_DOUBLE_EQ(s.bestOpenings[1].winRatePct, 50);
  EXPECT_TRUE(s.weakestOpenings.empty());  // D00 was played once
  EXPECT_DOUBLE_EQ(s.overallWinRatePct, 60);
  EXPECT_DOUBLE_EQ(s.overallAccuracy, 100);  // no judged move: nothing to lower it
}

TEST(ScanGames, PhasesAndTimeControls) {
  const std::vector<std::pair<int, Phase>> phases = {
      {1, Phase::Opening},     {10, Phase::Opening}, {11, Phase::Middlegame},
      {26, Phase::Middlegame}, {27, Phase::Endgame}, {80, Phase::Endgame}};
  for (const auto& [n, p] : phases) EXPECT_EQ(phaseOf(n), p) << n;

  using TC = std::optional<std::pair<double, double>>;
  const std::vector<std::pair<std::string, TC>> controls = {
      {"180+2", TC({180, 2})}, {"600", TC({600, 0})}, {"1/86400", std::nullopt},
      {"", std::nullopt},      {"abc", std::nullopt}, {"60+x", std::nullopt}};
  for (const auto& [text, tc] : controls) EXPECT_EQ(liveTimeControl(text), tc) << text;
}

TEST(ScanTexts, FrenchNumbers) {
  EXPECT_EQ(frenchNumber(63.9), "63,9");
  EXPECT_EQ(frenchNumber(50), "50");
  EXPECT_EQ(frenchNumber(0.4), "0,4");
}

}  // namespace
}  // namespace pf::server
