// The server's HTTP endpoints, each group adding itself to the router.
#pragma once

#include <string>

#include "bot/bot_runner.h"
#include "engine/engine_pool.h"
#include "net/router.h"

namespace pf::server {

// GET /api/health
void addHealthRoute(Router& router, const EnginePool& pool, std::string version);

struct EngineServices {
  EnginePool& pool;
  BotTables bot;
};

// POST /api/engine/analyze, /api/engine/game-review, /api/engine/bot-move
void addEngineRoutes(Router& router, EngineServices& services);

// Wraps a handler so a refused request becomes a JSON error reply, never a crash.
Handler guarded(Handler handler);

}  // namespace pf::server
