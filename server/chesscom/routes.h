// The Chess.com endpoints:
//   GET  /api/chesscom/profile/{username}?limit={limit}   ChessComProfile
//   POST /api/chesscom/scan                               ChessComScan
//   GET  /api/chesscom/scan/progress/{username}           how far a running scan has gone
#pragma once

#include "chesscom/chesscom_client.h"
#include "chesscom/player_cache.h"
#include "chesscom/scan_progress.h"
#include "engine/engine_pool.h"
#include "net/router.h"

namespace pf::server {

// What the endpoints share: the player cache (and its fetch threads) and the progress board.
class ChessComService {
 public:
  ChessComService(EnginePool& pool, ChessComSettings settings);
  EnginePool& pool() { return pool_; }
  PlayerCache& cache() { return cache_; }
  ScanProgressBoard& progress() { return progress_; }

 private:
  EnginePool& pool_;
  ChessComSettings settings_;
  ScanProgressBoard progress_;
  PlayerCache cache_;  // last: its fetch threads end first
};

void addChessComRoutes(Router& router, ChessComService& service);

}  // namespace pf::server
