// The coach request (CoachRequest) as the interface sends it, read and bounded.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chess/scoring.h"
#include "chess/types.h"

namespace pf::server {

struct CoachHistoryEntry {
  bool fromPlayer = true;  // "player", else "coach"
  std::string text;
};

struct CoachRequest {
  std::string fen;
  std::optional<std::string> lastMoveSan, bestMoveSan, openingName;
  std::vector<std::string> pvSan;
  std::optional<double> evalCp;  // centipawns, White's view
  std::optional<chess::Classification> classification;
  std::optional<std::string> question, boardText, bestMoveText, lastMoveText;
  std::vector<std::string> facts, planText;
  std::optional<chess::Color> playerColor;
  std::vector<CoachHistoryEntry> history;
  std::optional<int> hintLevel;  // 1, 2 or 3
};

// Every text the request carries, for the claim checker.
std::vector<std::string_view> requestTexts(const CoachRequest& req);

// RequestError (request_fields.h) for the first field out of bounds or of the wrong type.
CoachRequest readCoachRequest(std::string_view body);

}  // namespace pf::server
