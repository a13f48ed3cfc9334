// The diagnosis in words: three training priorities and a short synthesis, in French, written
// only from the figures.
#pragma once

#include <string>
#include <vector>

#include "chesscom/scan_figures.h"

namespace pf::server {

// Three priorities, the most pressing first (fewer only for a scan without any move).
std::vector<std::string> trainingPriorities(const ChessComScan& scan);
std::string coachSynthesis(const ChessComScan& scan);

// "71,3", "52" (one decimal, comma, no ",0").
std::string frenchNumber(double value);

}  // namespace pf::server
