// The reply records as JSON, with the field names the interface reads.
#pragma once

#include <nlohmann/json.hpp>

#include "analysis/position_analysis.h"
#include "bot/bot_runner.h"
#include "review/game_review.h"

namespace pf::server {

nlohmann::json toJson(const EngineLine& line);
nlohmann::json toJson(const PositionAnalysis& analysis);
nlohmann::json toJson(const GameReview& review);
nlohmann::json toJson(const BotMove& move);

}  // namespace pf::server
