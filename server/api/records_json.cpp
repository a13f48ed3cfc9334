/*
 * Turns the reply records into nlohmann JSON, using the field names the interface reads. Nested
 * records go through the anonymous-namespace helpers. Optional integers are written as null, so
 * their keys are always present. Optional PGN headers are left out when absent, and colors and
 * classifications are written through their name functions.
 */
#include "api/records_json.h"

namespace pf::server {

using nlohmann::json;

namespace {

// Writes null rather than leaving the key out, so clients always find the key.
json optionalInt(const std::optional<int>& v) {
  return v ? json(*v) : json(nullptr);
}

json toJson(const std::optional<chess::Opening>& o) {
  // With no opening, the field is null.
  if (!o) return nullptr;
  return {{"eco", o->eco}, {"name", o->name}};
}

json toJson(const ReviewSummary& s) {
  return {{"accuracy", s.accuracy}, {"brilliant", s.brilliant},   {"great", s.great},
          {"best", s.best},         {"excellent", s.excellent},   {"good", s.good},
          {"theory", s.theory},     {"inaccuracy", s.inaccuracy}, {"mistake", s.mistake},
          {"blunder", s.blunder},   {"missedWin", s.missedWin}};
}

json toJson(const chess::PgnHeaders& h) {
  // Unlike mateWhite, absent header fields are omitted entirely rather than written as null.
  json j = {{"white", h.white}, {"black", h.black}};
  if (h.whiteElo) j["whiteElo"] = *h.whiteElo;
  if (h.blackElo) j["blackElo"] = *h.blackElo;
  if (h.result) j["result"] = *h.result;
  if (h.date) j["date"] = *h.date;
  return j;
}

json toJson(const ReviewPly& p) {
  return {{"ply", p.ply},
          {"mover", chess::colorName(p.mover)},
          {"san", p.san},
          {"uci", p.uci},
          {"fenBefore", p.fenBefore},
          {"fenAfter", p.fenAfter},
          {"evalCpWhite", p.evalCpWhite},
          {"mateWhite", optionalInt(p.mateWhite)},
          {"winPercentWhite", p.winPercentWhite},
          {"accuracy", p.accuracy},
          {"classification", chess::classificationName(p.classification)},
          {"bestSan", p.bestSan},
          {"bestUci", p.bestUci},
          {"playedText", p.playedText},
          {"bestText", p.bestText},
          {"commentFr", p.commentFr}};
}

}  // namespace

json toJson(const EngineLine& l) {
  return {{"multipv", l.multipv},
          {"evalCpWhite", l.evalCpWhite},
          {"mateWhite", optionalInt(l.mateWhite)},
          {"bestUci", l.bestUci},
          {"bestSan", l.bestSan},
          {"pvUci", l.pvUci},
          {"pvSan", l.pvSan}};
}

json toJson(const PositionAnalysis& a) {
  // Starting from json::array() makes zero lines give [] and not null, which a default json value
  // would stay.
  json lines = json::array();
  for (const auto& l : a.lines) lines.push_back(toJson(l));
  return {{"fen", a.fen},
          {"turn", chess::colorName(a.turn)},
          {"evalCpWhite", a.evalCpWhite},
          {"mateWhite", optionalInt(a.mateWhite)},
          {"winPercentWhite", a.winPercentWhite},
          {"opening", toJson(a.opening)},
          {"lines", std::move(lines)}};
}

json toJson(const GameReview& r) {
  json plies = json::array();
  // Same reason as for lines: an empty game gives "plies": [].
  for (const auto& p : r.plies) plies.push_back(toJson(p));
  return {{"headers", toJson(r.headers)},
          {"opening", toJson(r.opening)},
          {"whiteSummary", toJson(r.whiteSummary)},
          {"blackSummary", toJson(r.blackSummary)},
          {"plies", std::move(plies)}};
}

json toJson(const BotMove& m) {
  return {{"uci", m.uci},
          {"san", m.san},
          {"evalCpWhite", m.evalCpWhite},
          {"source", m.source},
          {"flavorLine", m.flavorLine}};
}

}  // namespace pf::server
