// The record an analysis request answers with.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/engine_output.h"
#include "chess/openings.h"

namespace pf::server {

struct PositionAnalysis {
  std::string fen;  // the request's text, unchanged
  chess::Color turn = chess::Color::White;
  int evalCpWhite = 0;
  std::optional<int> mateWhite;
  double winPercentWhite = 50;
  std::optional<chess::Opening> opening;
  std::vector<EngineLine> lines;
};

// Scores from the first line (neutral without one); the opening named from `movesSan`.
PositionAnalysis buildPositionAnalysis(std::string fen, EngineLineSet set,
                                       const std::optional<std::vector<std::string>>& movesSan);

}  // namespace pf::server
