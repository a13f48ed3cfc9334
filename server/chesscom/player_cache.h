// Chess.com data per player, kept a few minutes. Requests for a player whose data is being
// fetched wait for that one fetch instead of starting another. Failures are not kept.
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

class PlayerCache {
 public:
  using Fetcher =
      std::function<ChessComResult(const std::string& user, const std::atomic<bool>& stop)>;
  using Callback = std::function<void(const ChessComResult&)>;

  PlayerCache(Fetcher fetcher, std::chrono::seconds keepFor, std::size_t maxPlayers, int threads);
  ~PlayerCache();
  PlayerCache(const PlayerCache&) = delete;
  PlayerCache& operator=(const PlayerCache&) = delete;

  // `done` runs once: at once with fresh data, else on a fetch thread when the fetch ends.
  void get(const std::string& user, Callback done);

 private:
  using Clock = std::chrono::steady_clock;
  struct Entry {
    std::shared_ptr<const ChessComData> data;
    Clock::time_point fetchedAt;
    bool fetching = false;
    std::vector<Callback> waiting;
  };

  void fetch(const std::string& user);
  void evictOld();

  Fetcher fetcher_;
  const std::chrono::seconds keepFor_;
  const std::size_t maxPlayers_;
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
  std::atomic<bool> stop_{false};
  TaskPool pool_;  // last: its threads end before the rest goes
};

}  // namespace pf::server
