// Chess.com data per player, kept a few minutes. Requests for a player whose data is being
// fetched wait for that one fetch instead of starting another. Failures are not kept.
//
// Everything is bounded: fetches waiting for a thread (past the limit a request for another
// player is answered "busy" at once), the time a request may wait (its deadline starts when it
// arrives, not when a thread takes it up), and the data kept (by players and by bytes, at every
// moment). A queued fetch whose clients all left is dropped without asking anything.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "chesscom/chesscom_client.h"
#include "net/task_pool.h"

namespace pf::server {

struct PlayerCacheLimits {
  std::chrono::seconds keepFor{300};
  std::size_t maxPlayers = 64;
  std::size_t maxBytes = 64 << 20;
  std::size_t maxQueued = 16;
  std::chrono::milliseconds deadline{45000};
  int threads = 4;
  // What "now" is for keeping and deadlines; empty: the steady clock. Tests move it by hand.
  std::function<std::chrono::steady_clock::time_point()> clock;
};

class PlayerCache {
 public:
  using Clock = std::chrono::steady_clock;
  using Fetcher = std::function<ChessComResult(
      const std::string& user, const std::atomic<bool>& stop, Clock::time_point deadline)>;
  using Callback = std::function<void(const ChessComResult&)>;
  // Whether the client still waits for the answer (any thread).
  using Wanted = std::function<bool()>;

  PlayerCache(Fetcher fetcher, PlayerCacheLimits limits);
  ~PlayerCache();
  PlayerCache(const PlayerCache&) = delete;
  PlayerCache& operator=(const PlayerCache&) = delete;

  // `done` runs once: at once with fresh data or when busy, else on a fetch thread when the
  // fetch ends; never when the fetch was dropped because no client wanted it any more.
  void get(const std::string& user, Callback done, Wanted wanted = {});

  struct Stats {
    std::size_t players = 0;  // with data kept
    std::size_t bytes = 0;    // of data kept
    std::size_t queued = 0;   // fetches waiting for a thread
    std::size_t dropped = 0;  // queued fetches dropped because their clients left
  };
  Stats stats() const;

 private:
  struct Waiter {
    Callback done;
    Wanted wanted;
  };
  struct Entry {
    std::shared_ptr<const ChessComData> data;
    std::size_t bytes = 0;
    Clock::time_point fetchedAt;
    bool fetching = false;
    Clock::time_point deadline;
    std::vector<Waiter> waiting;
  };

  void fetch(const std::string& user);
  void keep(Entry& e, std::shared_ptr<const ChessComData> data);
  void evict(const Clock::time_point now);
  Clock::time_point now() const { return limits_.clock ? limits_.clock() : Clock::now(); }

  Fetcher fetcher_;
  const PlayerCacheLimits limits_;
  mutable std::mutex mutex_;
  std::map<std::string, Entry> entries_;
  std::size_t players_ = 0, bytes_ = 0, queued_ = 0, dropped_ = 0;
  std::atomic<bool> stop_{false};
  TaskPool pool_;  // last: its threads end before the rest goes
};

}  // namespace pf::server
