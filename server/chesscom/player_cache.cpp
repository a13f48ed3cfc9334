#include "chesscom/player_cache.h"

#include <algorithm>

namespace pf::server {

PlayerCache::PlayerCache(Fetcher fetcher, std::chrono::seconds keepFor, std::size_t maxPlayers,
                         int threads)
    : fetcher_(std::move(fetcher)),
      keepFor_(keepFor),
      maxPlayers_(std::max<std::size_t>(1, maxPlayers)),
      pool_(threads) {}

PlayerCache::~PlayerCache() {
  stop_ = true;  // ends the transfers under way; the pool then joins its threads
}

void PlayerCache::get(const std::string& user, Callback done) {
  std::shared_ptr<const ChessComData> fresh;
  {
    std::lock_guard lock(mutex_);
    auto& e = entries_[user];
    if (e.data && Clock::now() - e.fetchedAt < keepFor_) {
      fresh = e.data;
    } else {
      e.waiting.push_back(std::move(done));
      if (e.fetching) return;
      e.fetching = true;
      evictOld();
    }
  }
  if (fresh) {
    done(fresh);
    return;
  }
  if (!pool_.post([this, user] { fetch(user); }))
    fetch(user);  // only while stopping: answers the waiters at once
}

void PlayerCache::fetch(const std::string& user) {
  const ChessComResult result =
      stop_ ? ChessComResult(ChessComFailure{ChessComFailure::Kind::Stopped})
            : fetcher_(user, stop_);
  std::vector<Callback> waiting;
  {
    std::lock_guard lock(mutex_);
    auto& e = entries_[user];
    waiting.swap(e.waiting);
    e.fetching = false;
    if (const auto* data = std::get_if<std::shared_ptr<const ChessComData>>(&result)) {
      e.data = *data;
      e.fetchedAt = Clock::now();
    } else if (!e.data) {
      entries_.erase(user);
    }
  }
  for (auto& w : waiting) w(result);
}

// Drops expired data, then the oldest data while there are too many players.
void PlayerCache::evictOld() {
  const auto now = Clock::now();
  for (auto it = entries_.begin(); it != entries_.end();) {
    const bool idle = !it->second.fetching && it->second.waiting.empty();
    if (idle && (!it->second.data || now - it->second.fetchedAt >= keepFor_))
      it = entries_.erase(it);
    else
      ++it;
  }
  while (entries_.size() > maxPlayers_) {
    auto oldest = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->second.fetching || !it->second.waiting.empty()) continue;
      if (oldest == entries_.end() || it->second.fetchedAt < oldest->second.fetchedAt) oldest = it;
    }
    if (oldest == entries_.end()) break;
    entries_.erase(oldest);
  }
}

}  // namespace pf::server
