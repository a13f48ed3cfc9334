/*
 * Turns the Chess.com records into the nlohmann::json objects the interface reads, one builder per
 * reply; profileJson reuses the game builder for each listed game, and the scan builder uses the
 * local helpers for its phase and opening parts. Optional values are either left out or sent as
 * null, depending on the builder.
 */
#include "chesscom/records_json.h"

namespace pf::server {

using nlohmann::json;

namespace {

// Index 0, 1 and 2 become the opening, middlegame and endgame keys, the same by-Phase order the
// PhaseFigures arrays use.
json phases(const std::array<double, 3>& v) {
  return {{"opening", v[0]}, {"middlegame", v[1]}, {"endgame", v[2]}};
}

json phases(const std::array<int, 3>& v) {
  return {{"opening", v[0]}, {"middlegame", v[1]}, {"endgame", v[2]}};
}

// An empty list still gives an empty JSON array, so the field is always an array.
json openings(const std::vector<OpeningStat>& list) {
  json out = json::array();
  for (const auto& o : list)
    out.push_back(
        {{"eco", o.eco}, {"name", o.name}, {"games", o.games}, {"winRatePct", o.winRatePct}});
  return out;
}

}  // namespace

// A draw sends playerWon as null, not false; the game's time control is not part of the reply.
json toJson(const ChessComGame& g) {
  return {{"id", g.id},
          {"white", g.white},
          {"whiteRating", g.whiteRating},
          {"black", g.black},
          {"blackRating", g.blackRating},
          {"resultText", g.resultText},
          {"timeClass", g.timeClass},
          {"playerWon", g.playerWon ? json(*g.playerWon) : json(nullptr)},
          {"playerColor", chess::colorName(g.playerColor)},
          {"endTime", g.endTime},
          {"pgn", g.pgn}};
}

json profileJson(const UpstreamPlayer& player, const ChessComRatings& ratings,
                 const std::vector<ChessComGame>& games, std::size_t limit) {
  json out{{"username", player.username}};
  if (player.avatar) out["avatar"] = *player.avatar;
  if (player.title) out["title"] = *player.title;
  if (player.country) out["country"] = *player.country;
  // The ratings object is always present, and is empty when no time class has a rating; a missing
  // avatar, title or country is left out rather than sent as null.
  json r = json::object();
  if (ratings.bullet) r["bullet"] = *ratings.bullet;
  if (ratings.blitz) r["blitz"] = *ratings.blitz;
  if (ratings.rapid) r["rapid"] = *ratings.rapid;
  out["ratings"] = std::move(r);
  json recent = json::array();
  // With limit 0, recentGames is an empty array.
  for (std::size_t i = 0; i < games.size() && i < limit; ++i) recent.push_back(toJson(games[i]));
  out["recentGames"] = std::move(recent);
  return out;
}

// The win, draw, loss and total blunder counts and each blunder's chanceLoss stay on the server;
// coachSynthesis is left out while it is empty.
json toJson(const ChessComScan& s) {
  json critical = json::array();
  for (const auto& b : s.criticalBlunders)
    critical.push_back({{"gameLabel", b.gameLabel},
                        {"moveNumber", b.moveNumber},
                        {"playedSan", b.playedSan},
                        {"evalDropPawns", b.evalDropPawns},
                        {"fenBefore", b.fenBefore},
                        {"bestUci", b.bestUci},
                        {"playerColor", chess::colorName(b.playerColor)}});
  json out{{"gamesAnalyzed", s.gamesAnalyzed},
           {"overallWinRatePct", s.overallWinRatePct},
           {"overallAccuracy", s.overallAccuracy},
           {"trainingPriorities", s.trainingPriorities},
           {"phaseAccuracy", phases(s.phases.accuracy)},
           {"phaseBlunders", phases(s.phases.blunders)},
           {"phaseMoves", phases(s.phases.moves)},
           {"bestOpenings", openings(s.bestOpenings)},
           {"weakestOpenings", openings(s.weakestOpenings)},
           {"timeManagement",
            {{"impulsiveBlunders", s.impulsiveBlunders},
             {"timeTroubleBlunders", s.timeTroubleBlunders}}},
           {"criticalBlunders", std::move(critical)}};
  if (!s.coachSynthesis.empty()) out["coachSynthesis"] = s.coachSynthesis;
  return out;
}

}  // namespace pf::server
