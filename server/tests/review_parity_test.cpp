// The server's review against the interface's local review: the same games, the same engine
// output (recorded from the real Stockfish by parity/generate.mjs), the same record.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "api/records_json.h"
#include "chess/pgn.h"
#include "review/review_compose.h"
#include "review/review_runner.h"

namespace pf::server {
namespace {

using nlohmann::json;

json loadFixture() {
  std::ifstream in(std::string(PF_TEST_DIR) + "/parity/review-fixture.json");
  return json::parse(in);
}

// The interface's class for a server verdict: the three extra ones stand in for its own.
std::string localClass(const std::string& server, const std::string& local) {
  if (server == "brilliant" || server == "great") return "best";
  if (server == "missed_win" && (local == "mistake" || local == "blunder")) return local;
  return server;
}

TEST(ReviewParity, SameEngineOutputGivesTheInterfacesRecord) {
  const auto fixture = loadFixture();
  ASSERT_GE(fixture.size(), 10u);
  for (const auto& game : fixture) {
    SCOPED_TRACE(game["name"].get<std::string>());
    const std::string pgn = game["pgn"];
    const auto line = reviewedLine(pgn);
    const auto fens = reviewPositions(line);
    const auto& searches = game["searches"];
    ASSERT_EQ(fens.size(), searches.size());
    std::vector<PositionEval> evals;
    for (std::size_t i = 0; i < fens.size(); ++i)
      evals.push_back(positionEval(fens[i], searches[i].get<std::vector<std::string>>()));
    const json got = toJson(composeReview(chess::parsePgnHeaders(pgn), line, evals, {}));
    const json& want = game["review"];

    EXPECT_EQ(got["headers"], want["headers"]);
    EXPECT_EQ(got["opening"], want["opening"]);
    ASSERT_EQ(got["plies"].size(), want["plies"].size());
    bool extraVerdicts = false;
    for (std::size_t i = 0; i < got["plies"].size(); ++i) {
      const auto& g = got["plies"][i];
      const auto& w = want["plies"][i];
      SCOPED_TRACE("ply " + std::to_string(i + 1));
      for (const char* field :
           {"ply", "mover", "san", "uci", "fenBefore", "fenAfter", "evalCpWhite", "mateWhite",
            "accuracy", "bestSan", "bestUci", "playedText", "bestText", "commentFr"})
        EXPECT_EQ(g[field], w[field]) << field;
      EXPECT_NEAR(g["winPercentWhite"].get<double>(), w["winPercentWhite"].get<double>(), 1e-9);
      const std::string server = g["classification"], local = w["classification"];
      EXPECT_EQ(localClass(server, local), local) << server;
      extraVerdicts |= server != local;
    }
    for (const char* side : {"whiteSummary", "blackSummary"}) {
      EXPECT_EQ(got[side]["accuracy"], want[side]["accuracy"]);
      // A missed win is counted with the blunders, where the interface had a mistake.
      if (!extraVerdicts) {
        EXPECT_EQ(got[side], want[side]);
      }
    }
  }
}

}  // namespace
}  // namespace pf::server
