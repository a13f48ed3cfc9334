// The bot's move for a position, on the engine pool.
//
// "maia2": the opening book for the style while at most eight moves were played, otherwise the
// styled choice among six engine lines at a depth set by the Elo — the interface's own bot.
// "stockfish17": Stockfish itself, limited to the Elo (clamped to the range the engine
// supports), at the same depth.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bot/opening_book.h"
#include "bot/playstyles.h"
#include "bot/random_source.h"
#include "engine/engine_pool.h"

namespace pf::server {

enum class BotEngine { Maia2, Stockfish17 };

struct BotConfig {
  BotEngine engine = BotEngine::Maia2;
  int elo = 1400;
  bool adaptive = false;  // accepted; the server's bots do not adapt yet
  std::string playstyle = std::string(kDefaultPlaystyle);
};

struct BotMove {
  std::string uci, san;
  int evalCpWhite = 0;
  std::string source;  // "opening_book" or "style_engine"
  std::string flavorLine;
};

struct BotOutcome {
  std::optional<BotMove> move;
  int status = 200;   // HTTP status of the error
  std::string error;  // French text
  bool cancelled = false;
};

struct BotTables {
  const Playstyles* styles;
  const OpeningBook* book;
  RandomSource random;
};

inline constexpr const char* kBookFlavorLine = "Je connais bien cette ouverture.";

// `fen` must be a playable position. `done` runs once, on a pool thread or the caller's.
void runBotMove(EnginePool& pool, const std::shared_ptr<SearchGroup>& group,
                const BotTables& tables, std::string fen, std::vector<std::string> movesSan,
                BotConfig bot, std::function<void(BotOutcome)> done);

}  // namespace pf::server
