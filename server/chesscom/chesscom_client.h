// Fetches one player's data from Chess.com's published-data API: the profile, the stats, the
// list of monthly archives, then months from the newest back until enough standard games are
// in hand. Requests go one after another (Chess.com only limits parallel ones), each with a
// time limit and the whole fetch with a deadline. Blocking: run it on a TaskPool.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "chesscom/game_record.h"
#include "chesscom/upstream.h"

namespace pf::server {

struct ChessComSettings {
  std::string apiBase = "https://api.chess.com/pub";  // no trailing "/"
  std::string userAgent;
  std::chrono::milliseconds requestTimeout{15000};  // one request
  // Every request for one player, counted from the client's request (time spent waiting for a
  // fetch thread included).
  std::chrono::milliseconds fetchTimeout{45000};
  std::size_t wantedGames = 50;       // the most any request may ask for
  int maxMonths = 12;                 // monthly archives read at most
  std::size_t replyBytes = 16 << 20;  // one reply from Chess.com, at most
  std::size_t pgnBytes = 128 << 10;   // a game whose record is longer is left out
  std::chrono::seconds cacheFor{300};
  std::size_t cachedPlayers = 64;
  std::size_t cacheBytes = 64 << 20;  // players' data kept, counted by their size
  int fetchThreads = 4;
  // Fetches waiting for a thread; past it a request for another player is answered "busy".
  std::size_t queuedFetches = 16;
  // The cache's clock; empty: the steady clock. Tests move it by hand.
  std::function<std::chrono::steady_clock::time_point()> clock;
};

// One player's data; games are standard chess only, newest first.
struct ChessComData {
  UpstreamPlayer player;
  ChessComRatings ratings;
  std::vector<ChessComGame> games;
};

struct ChessComFailure {
  enum class Kind { NotFound, RateLimited, Timeout, Unreachable, BadReply, Stopped, Busy };
  Kind kind = Kind::Unreachable;
  long upstreamStatus = 0;
};

using ChessComResult = std::variant<std::shared_ptr<const ChessComData>, ChessComFailure>;

// `user` is a name that passed checkUsername (lower case); nothing is asked after `deadline`.
ChessComResult fetchChessComPlayer(const ChessComSettings& settings, const std::string& user,
                                   const std::atomic<bool>& stop,
                                   std::chrono::steady_clock::time_point deadline);

// Bytes a player's data holds in memory, roughly (the cache counts this).
std::size_t footprint(const ChessComData& data);

// The reply for a failure: HTTP status and French message; `shownName` is the name as asked.
int failureStatus(const ChessComFailure& f);
std::string failureMessage(const ChessComFailure& f, const std::string& shownName);

}  // namespace pf::server
