// The diagnosis games shared with the interface (data/vectors/diagnosis-figures.json): the
// same judged moves must give the server's figures and texts as the interface counts them.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "chesscom/records_json.h"
#include "chesscom/scan_runner.h"

namespace pf::server {
namespace {

using nlohmann::json;

// Gives the number when the JSON value is numeric and nullopt for anything else, such as null, so
// untimed moves stay without a clock.
std::optional<double> optionalNumber(const json& v) {
  if (v.is_number()) return v.get<double>();
  return std::nullopt;
}

// Rebuilds the games and their judged moves from the shared file, composes one scan over all of
// them, and compares only the keys listed under "expected"; any other key in the server's output
// goes unchecked.
TEST(DiagnosisVectors, SameMovesGiveTheInterfacesFigures) {
  std::ifstream in(std::string(PAWNFORGE_DATA_DIR) + "/vectors/diagnosis-figures.json");
  const json vectors = json::parse(in);
  std::vector<ScanGame> games;
  std::vector<std::vector<PlayerMove>> moves;
  for (const auto& g : vectors["games"]) {
    ScanGame game;
    game.label = g["label"];
    game.game.playerColor =
        g["playerColor"] == "black" ? chess::Color::Black : chess::Color::White;
    const std::string result = g["result"];
    // For a draw, playerWon stays unset; otherwise "win" sets it true and any other text sets it
    // false.
    if (result != "draw") game.game.playerWon = result == "win";
    if (g["opening"].is_object())
      game.opening = chess::Opening{g["opening"]["eco"], g["opening"]["name"]};
    std::vector<PlayerMove> judged;
    for (const auto& m : g["moves"]) {
      PlayerMove p;
      p.moveNumber = m["moveNumber"];
      // The phase is computed from the move number here and is not read from the file.
      p.phase = phaseOf(p.moveNumber);
      p.san = m["san"];
      p.fenBefore = m["fenBefore"];
      p.bestUci = m["bestUci"];
      p.accuracy = m["accuracy"];
      p.classification = *chess::parseClassification(m["classification"].get<std::string>());
      p.chanceLoss = m["chanceLoss"];
      p.evalDropPawns = m["evalDropPawns"];
      p.secondsSpent = optionalNumber(m["secondsSpent"]);
      p.clockBefore = optionalNumber(m["clockBefore"]);
      judged.push_back(std::move(p));
    }
    games.push_back(std::move(game));
    moves.push_back(std::move(judged));
  }
  std::vector<JudgedGame> judged;
  // Each JudgedGame keeps a pointer into games, so this runs only after games has stopped growing;
  // a later push_back could move its elements.
  for (std::size_t k = 0; k < games.size(); ++k) judged.push_back({&games[k], moves[k]});
  const auto scan = composeScan(judged);

  json got = toJson(scan);
  // The result counts and the blunder total are set on the JSON by hand, so the file's expected
  // values for them are compared too.
  got["wins"] = scan.wins;
  got["draws"] = scan.draws;
  got["losses"] = scan.losses;
  got["totalBlunders"] = scan.totalBlunders;
  const json& want = vectors["expected"];
  for (const auto& [key, value] : want.items()) EXPECT_EQ(got[key], value) << key;
}

}  // namespace
}  // namespace pf::server
