// The Chess.com replies as the interface reads them: ChessComProfile, ChessComGame and
// ChessComScan.
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "chesscom/game_record.h"
#include "chesscom/scan_figures.h"
#include "chesscom/upstream.h"

namespace pf::server {

nlohmann::json toJson(const ChessComGame& game);
// Up to `limit` of `games` (already newest first).
nlohmann::json profileJson(const UpstreamPlayer& player, const ChessComRatings& ratings,
                           const std::vector<ChessComGame>& games, std::size_t limit);
nlohmann::json toJson(const ChessComScan& scan);

}  // namespace pf::server
