#include "chesscom/player_cache.h"

#include <algorithm>

namespace pf::server {

PlayerCache::PlayerCache(Fetcher fetcher, PlayerCacheLimits limits)
    : fetcher_(std::move(fetcher)), limits_(limits), pool_(limits.threads) {}

PlayerCache::~PlayerCache() {
  stop_ = true;  // ends the transfers under way; the pool then joins its threads
}

void PlayerCache::get(const std::string& user, Callback done, Wanted wanted) {
  std::shared_ptr<const ChessComData> fresh;
  bool busy = false;
  {
    std::lock_guard lock(mutex_);
    const auto now = this->now();
    evict(now);
    const auto it = entries_.find(user);
    if (it != entries_.end() && it->second.data && now - it->second.fetchedAt < limits_.keepFor) {
      fresh = it->second.data;
    } else if (it != entries_.end() && it->second.fetching) {
      it->second.waiting.push_back({std::move(done), std::move(wanted)});
      return;
    } else if (queued_ >= limits_.maxQueued) {
      busy = true;
    } else {
      auto& e = entries_[user];
      e.fetching = true;
      e.deadline = now + limits_.deadline;
      e.waiting.push_back({std::move(done), std::move(wanted)});
      ++queued_;
    }
  }
  if (fresh) return done(fresh);
  if (busy) return done(ChessComFailure{ChessComFailure::Kind::Busy});
  if (!pool_.post([this, user] { fetch(user); }))
    fetch(user);  // only while stopping: answers the waiters at once
}

void PlayerCache::fetch(const std::string& user) {
  Clock::time_point deadline;
  {
    std::lock_guard lock(mutex_);
    --queued_;
    auto& e = entries_[user];
    // Clients that left while the fetch waited for a thread want nothing any more.
    std::erase_if(e.waiting, [](const Waiter& w) { return w.wanted && !w.wanted(); });
    if (e.waiting.empty()) {
      ++dropped_;
      e.fetching = false;
      if (!e.data) entries_.erase(user);
      return;
    }
    deadline = e.deadline;
  }
  using Kind = ChessComFailure::Kind;
  // The fetch itself waits on the steady clock: it gets what is left of the request's time.
  const auto at = now();
  const ChessComResult result = stop_ ? ChessComResult(ChessComFailure{Kind::Stopped})
                                : at >= deadline
                                    ? ChessComResult(ChessComFailure{Kind::Timeout})
                                    : fetcher_(user, stop_, Clock::now() + (deadline - at));
  std::vector<Waiter> waiting;
  {
    std::lock_guard lock(mutex_);
    auto& e = entries_[user];
    waiting.swap(e.waiting);
    e.fetching = false;
    if (const auto* data = std::get_if<std::shared_ptr<const ChessComData>>(&result))
      keep(e, *data);
    if (!e.data) entries_.erase(user);
    evict(now());
  }
  for (auto& w : waiting) w.done(result);
}

void PlayerCache::keep(Entry& e, std::shared_ptr<const ChessComData> data) {
  if (e.data) {
    --players_;
    bytes_ -= e.bytes;
  }
  e.data.reset();
  e.bytes = footprint(*data);
  // A player larger than the whole cache is answered but not kept.
  if (e.bytes > limits_.maxBytes) return;
  e.data = std::move(data);
  e.fetchedAt = now();
  ++players_;
  bytes_ += e.bytes;
}

// Drops expired data, then the oldest data while over either limit.
void PlayerCache::evict(const Clock::time_point now) {
  const auto dropData = [&](std::map<std::string, Entry>::iterator it) {
    --players_;
    bytes_ -= it->second.bytes;
    it->second.data.reset();
    it->second.bytes = 0;
    if (!it->second.fetching) return entries_.erase(it);
    return std::next(it);
  };
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.data && now - it->second.fetchedAt >= limits_.keepFor)
      it = dropData(it);
    else
      ++it;
  }
  while (players_ > std::max<std::size_t>(1, limits_.maxPlayers) || bytes_ > limits_.maxBytes) {
    auto oldest = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->second.data &&
          (oldest == entries_.end() || it->second.fetchedAt < oldest->second.fetchedAt))
        oldest = it;
    if (oldest == entries_.end()) break;
    dropData(oldest);
  }
}

PlayerCache::Stats PlayerCache::stats() const {
  std::lock_guard lock(mutex_);
  return {players_, bytes_, queued_, dropped_};
}

}  // namespace pf::server
