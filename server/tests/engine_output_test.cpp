// Turning raw engine output into ranked lines from White's side.
#include "analysis/engine_output.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "analysis/position_analysis.h"

namespace pf::server {
namespace {

// The start position, with White to move.
constexpr const char* kWhite = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// The position after 1.e4, with Black to move, for checking that scores are flipped.
constexpr const char* kBlack = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";

// Scores arrive from the mover's side and are turned to White's side. Black's "mate -3" means
// Black is mated in 3, so White gets mate 3 and 10000 - 30 = 9970. Black's cp -45 becomes +45.
// Upperbound and lowerbound scores are still taken.
TEST(EngineOutput, ScoresAreTurnedToWhitesSide) {
  struct Case {
    const char* fen;
    const char* line;
    int cp;
    std::optional<int> mate;
  } cases[] = {
      {kBlack, "info depth 12 seldepth 18 multipv 1 score mate -3 nodes 5000 pv e7e5", 9970, 3},
      {kWhite, "info depth 12 multipv 1 score cp -45 pv e2e4", -45, std::nullopt},
      {kBlack, "info depth 12 multipv 1 score cp -45 pv e7e5", 45, std::nullopt},
      {kWhite, "info depth 3 score mate 1 pv e2e4", 9990, 1},
      {kWhite, "info depth 3 score mate -2 upperbound pv e2e4", -9980, -2},
      {kBlack, "info depth 3 score cp 20 lowerbound pv e7e5", -20, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto set = parseEngineOutput(c.fen, {c.line});
    ASSERT_EQ(set.lines.size(), 1u) << c.line;
    EXPECT_EQ(set.lines[0].evalCpWhite, c.cp) << c.line;
    EXPECT_EQ(set.lines[0].mateWhite, c.mate) << c.line;
  }
}

// Lines are kept per multipv rank: a deeper search replaces the one kept, equal depth lets the
// later line win, and a shallower one is dropped. Lines without a score or moves (currmove,
// string, a depth-0 mate with no pv) are skipped, and the result is ordered by rank with rank 2
// simply missing.
TEST(EngineOutput, KeepsTheDeepestLinePerRank) {
  const auto set = parseEngineOutput(
      kWhite, {"info string NNUE evaluation using nn.nnue enabled",
               "info depth 9 seldepth 12 multipv 1 score cp 30 pv e2e4",
               "info depth 9 seldepth 12 multipv 3 score cp 10 pv g1f3",
               "info depth 9 seldepth 14 multipv 1 score cp 35 pv d2d4",  // same depth: later wins
               "info depth 8 multipv 3 score cp 99 pv c2c4",              // shallower: ignored
               "info depth 10 currmove e2e4 currmovenumber 1", "info depth 0 score mate 0",
               "bestmove d2d4 ponder d7d5"});
  ASSERT_EQ(set.lines.size(), 2u);
  EXPECT_EQ(set.lines[0].multipv, 1);
  EXPECT_EQ(set.lines[0].bestUci, "d2d4");
  EXPECT_EQ(set.lines[0].evalCpWhite, 35);
  EXPECT_EQ(set.lines[1].multipv, 3);
  EXPECT_EQ(set.lines[1].bestUci, "g1f3");
  EXPECT_EQ(set.lines[1].bestSan, "Nf3");
  EXPECT_EQ(set.turn, chess::Color::White);
}

// The UCI variation is cut at six moves, and SAN is written as far as the moves stay legal.
TEST(EngineOutput, VariationsAreCutAndWrittenAsFarAsPlayable) {
  auto set = parseEngineOutput(
      kWhite, {"info depth 5 score cp 1 pv e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1"});
  EXPECT_EQ(set.lines[0].pvUci.size(), 6u);
  EXPECT_EQ(set.lines[0].pvSan, (std::vector<std::string>{"e4", "e5", "Nf3", "Nc6", "Bb5", "a6"}));
  // Here e4e5 is illegal after 1.e4 e5, so SAN stops after two moves while the UCI list still
  // holds all six.
  set = parseEngineOutput(kWhite, {"info depth 5 score cp 1 pv e2e4 e7e5 e4e5 b8c6 f1b5 a7a6"});
  EXPECT_EQ(set.lines[0].pvUci.size(), 6u);
  EXPECT_EQ(set.lines[0].pvSan, (std::vector<std::string>{"e4", "e5"}));
  // Not a move at all: SAN falls back on the UCI text.
  set = parseEngineOutput(kWhite, {"info depth 5 score cp 1 pv zz99"});
  EXPECT_EQ(set.lines[0].bestSan, "zz99");
}

// Each line lacks a depth, a score or a move, has a depth that is not a number, or holds numbers
// whose arithmetic would overflow, so none of them becomes a line.
TEST(EngineOutput, LinesWithoutDepthScoreOrMovesAreSkipped) {
  const auto set =
      parseEngineOutput(kWhite, {"info seldepth 5 score cp 10 pv e2e4", "info depth 5 pv e2e4",
                                 "info depth 5 score cp 10 pv ", "info depth x score cp 10 pv e2e4",
                                 // Numbers beyond what an engine can mean (their arithmetic
                                 // would overflow): not a score.
                                 "info depth 5 score mate 2147483647 pv e2e4",
                                 "info depth 5 score cp -2147483648 pv e2e4",
                                 "info depth 99999999999 score cp 1 pv e2e4", "bestmove (none)"});
  EXPECT_TRUE(set.lines.empty());
  // With no lines, the analysis is neutral: 0 centipawns, no mate, 50% for White, and no opening
  // when no moves are given.
  const auto analysis = buildPositionAnalysis(kWhite, set, std::nullopt);
  EXPECT_EQ(analysis.evalCpWhite, 0);
  EXPECT_EQ(analysis.mateWhite, std::nullopt);
  EXPECT_DOUBLE_EQ(analysis.winPercentWhite, 50);
  EXPECT_EQ(analysis.opening, std::nullopt);
}

// data/vectors/engine-output.json is written by the interface
// (ui/src/chess/engineOutputVectors.test.ts): the same output must give the same lines.
TEST(EngineOutput, SameLinesAsTheInterface) {
  std::ifstream in(std::string(PAWNFORGE_DATA_DIR) + "/vectors/engine-output.json");
  const auto all = nlohmann::json::parse(in);
  // At least ten vectors are required, so an empty or cut-short file fails instead of passing with
  // nothing compared.
  ASSERT_GE(all.size(), 10u);
  for (const auto& v : all) {
    const std::string name = v.at("name");
    const std::string fen = v.at("fen");
    const auto set = parseEngineOutput(fen, v.at("output").get<std::vector<std::string>>());
    EXPECT_EQ(set.turn == chess::Color::White ? "white" : "black", v.at("turn")) << name;
    const auto& want = v.at("lines");
    ASSERT_EQ(set.lines.size(), want.size()) << name;
    for (std::size_t i = 0; i < want.size(); ++i) {
      const auto& got = set.lines[i];
      const auto& w = want[i];
      EXPECT_EQ(got.multipv, w.at("multipv").get<int>()) << name;
      EXPECT_EQ(got.evalCpWhite, w.at("evalCpWhite").get<int>()) << name;
      // A null mateWhite in the file stands for no mate.
      EXPECT_EQ(got.mateWhite, w.at("mateWhite").is_null()
                                   ? std::nullopt
                                   : std::optional(w.at("mateWhite").get<int>()))
          << name;
      EXPECT_EQ(got.bestUci, w.at("bestUci").get<std::string>()) << name;
      EXPECT_EQ(got.bestSan, w.at("bestSan").get<std::string>()) << name;
      EXPECT_EQ(got.pvUci, w.at("pvUci").get<std::vector<std::string>>()) << name;
      EXPECT_EQ(got.pvSan, w.at("pvSan").get<std::vector<std::string>>()) << name;
    }
  }
}

// The opening is named from the moves given: ["e4"] gives B00, while an empty list gives none. The
// evaluation is still flipped either way, so Black's cp 30 becomes -30.
TEST(EngineOutput, AnalysisNamesTheOpeningFromTheMoves) {
  const auto set = parseEngineOutput(kBlack, {"info depth 5 score cp 30 pv c7c5"});
  auto a = buildPositionAnalysis(kBlack, set, std::vector<std::string>{"e4"});
  ASSERT_TRUE(a.opening);
  EXPECT_EQ(a.opening->eco, "B00");
  a = buildPositionAnalysis(kBlack, set, std::vector<std::string>{});
  EXPECT_EQ(a.opening, std::nullopt);
  EXPECT_EQ(a.evalCpWhite, -30);
}

}  // namespace
}  // namespace pf::server
