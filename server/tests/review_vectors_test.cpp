// The review vectors shared with the interface's tests (data/vectors/review-*.json): recorded
// Stockfish replies for famous games, replayed through the server's review, must give the
// recorded reviews byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "analysis/engine_output.h"
#include "api/records_json.h"
#include "chess/pgn.h"
#include "engine/uci_engine.h"
#include "review/review_compose.h"
#include "review/review_runner.h"

namespace pf::server {
namespace {

using nlohmann::json;

// The vectors come from the shared data directory, so the interface's tests read the same files.
json loadVector(const std::string& name) {
  std::ifstream in(std::string(PAWNFORGE_DATA_DIR) + "/vectors/" + name);
  return json::parse(in);
}

// Answers a search from the recording; an unrecorded search fails the test.
std::vector<std::string> replay(const json& run, const std::string& fen, int multipv,
                                std::uint64_t nodes) {
  // Matches on position, line count and node budget together, and the first recorded match wins.
  // The same position searched at another budget is a different record.
  for (const auto& s : run["searches"])
    if (s["fen"] == fen && s["multipv"] == multipv && s["nodes"] == nodes)
      return s["lines"].get<std::vector<std::string>>();
  // The failure is non-fatal. The empty reply lets the review go on, so one missing search does
  // not hide differences in the later plies.
  ADD_FAILURE() << "search not recorded: " << fen << " multipv " << multipv;
  return {};
}

json reviewOf(const json& run) {
  const std::string pgn = run["pgn"];
  // Any budget text other than "quick" selects the deep budget.
  const auto budget = run["budget"] == "quick" ? ReviewBudget::Quick : ReviewBudget::Deep;
  const auto nodes = reviewNodes(budget);
  const auto line = reviewedLine(pgn);
  const auto fens = reviewPositions(line);
  std::vector<PositionEval> evals;
  // One single-line search per position, the start included, each at the run's node budget.
  for (const auto& fen : fens) evals.push_back(positionEval(fen, replay(run, fen, 1, nodes)));
  // Sized per ply, not per position. Each index i from pliesNeedingTopTwo is used both as a
  // position in fens and as a slot here.
  std::vector<std::optional<TopTwo>> topTwo(line.nodes.size());
  for (const auto i : pliesNeedingTopTwo(line, evals)) {
    const auto set = parseEngineOutput(fens[i], replay(run, fens[i], 2, nodes));
    // With no lines parsed the slot stays empty.
    if (set.lines.empty()) continue;
    TopTwo top{set.lines[0].bestUci, set.lines[0].bestSan, set.lines[0].evalCpWhite, {}};
    // secondCp stays unset when the engine gave only one line.
    if (set.lines.size() > 1) top.secondCp = set.lines[1].evalCpWhite;
    topTwo[i] = top;
  }
  return toJson(composeReview(chess::parsePgnHeaders(pgn), line, evals, topTwo));
}

TEST(ReviewVectors, RecordedWithTheServersBudgets) {
  const auto replies = loadVector("review-replies.json");
  // The recording must have been made with the server's own node budgets and engine settings.
  // Otherwise the lookups in replay would miss, or the replies would not be the ones the server
  // would get.
  EXPECT_EQ(replies["nodes"]["quick"], kQuickReviewNodes);
  EXPECT_EQ(replies["nodes"]["deep"], kDeepReviewNodes);
  EXPECT_EQ(replies["hashMb"], EngineSettings{}.hashMb);
  EXPECT_EQ(replies["threads"], EngineSettings{}.threads);
}

TEST(ReviewVectors, SameRepliesGiveTheInterfacesReview) {
  const auto replies = loadVector("review-replies.json");
  const auto expected = loadVector("review-expected.json");
  // Runs and expected reviews are paired by index, so both files must list them in the same order.
  ASSERT_EQ(replies["runs"].size(), expected.size());
  ASSERT_GE(expected.size(), 5u);
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const auto& run = replies["runs"][k];
    SCOPED_TRACE(run["name"].get<std::string>() + " " + run["budget"].get<std::string>());
    const json got = reviewOf(run);
    const json& want = expected[k]["review"];
    EXPECT_EQ(got["headers"], want["headers"]);
    EXPECT_EQ(got["opening"], want["opening"]);
    EXPECT_EQ(got["whiteSummary"], want["whiteSummary"]);
    EXPECT_EQ(got["blackSummary"], want["blackSummary"]);
    ASSERT_EQ(got["plies"].size(), want["plies"].size());
    for (std::size_t i = 0; i < got["plies"].size(); ++i) {
      SCOPED_TRACE("ply " + std::to_string(i + 1));
      // Copies, because got is const and the erasures below must not touch want.
      auto g = got["plies"][i], w = want["plies"][i];
      // The one computed real number: equal to the last bit is asked of nothing else.
      EXPECT_NEAR(g["winPercentWhite"].get<double>(), w["winPercentWhite"].get<double>(), 1e-9);
      // The near comparison has already covered this field, so removing it lets the exact
      // comparison cover every other field of the ply.
      g.erase("winPercentWhite");
      w.erase("winPercentWhite");
      EXPECT_EQ(g, w);
    }
  }
}

}  // namespace
}  // namespace pf::server
