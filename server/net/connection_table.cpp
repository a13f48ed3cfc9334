/*
 * Counts admitted connections in total and per address, and makes room at a cap by evicting the
 * longest-idle seat. Each Seat holds a shared pointer to its table, so the table outlives its
 * seats. The seat's destructor and evict both go through release, which clears counted_, so a seat
 * is uncounted only once.
 */
#include "net/connection_table.h"

#include <algorithm>

namespace pf::server {

// Example: a limit of 1024 with 4 engines gives a reserve of 80, a total of 944 and 472 per
// address; a limit of 100 with one engine (reserve 68) is not above twice the reserve, so half of
// it, 50, is used.
ConnectionCaps capsForOpenFiles(std::size_t openFilesLimit, int engines) {
  // Each engine holds two pipes; files, the signal pipe, the event loop and libraries a few more.
  const std::size_t reserve = 64 + 4 * static_cast<std::size_t>(std::max(engines, 1));
  std::size_t total = openFilesLimit > 2 * reserve ? openFilesLimit - reserve : openFilesLimit / 2;
  total = std::clamp<std::size_t>(total, 1, 1 << 16);
  return {total, std::max<std::size_t>(1, total / 2)};
}

ConnectionTable::Seat::Seat(std::shared_ptr<ConnectionTable> table, std::string address)
    : table_(std::move(table)), address_(std::move(address)) {}

ConnectionTable::Seat::~Seat() {
  if (counted_) table_->release(*this);
}

// The stored list iterator lets a seat leave the idle list in constant time; an evicted or
// released seat ignores later calls.
void ConnectionTable::Seat::setIdle(bool idle) {
  if (!counted_ || idle == idle_) return;
  idle_ = idle;
  auto& list = table_->idle_;
  if (idle)
    idleAt_ = list.insert(list.end(), this);
  else
    list.erase(idleAt_);
}

std::unique_ptr<ConnectionTable::Seat> ConnectionTable::admit(const std::string& address) {
  const auto same = perAddress_.find(address);
  const std::size_t fromAddress = same == perAddress_.end() ? 0 : same->second;
  // A cap of 0 is never checked; the per-address cap can only evict a seat from the same address.
  if ((caps_.perAddress && fromAddress >= caps_.perAddress && !evict(&address)) ||
      (caps_.total && open_ >= caps_.total && !evict(nullptr))) {
    ++refused_;
    return nullptr;
  }
  ++open_;
  ++perAddress_[address];
  return std::unique_ptr<Seat>(new Seat(shared_from_this(), address));
}

bool ConnectionTable::evictIdlest() {
  return evict(nullptr);
}

bool ConnectionTable::evict(const std::string* address) {
  const auto it = std::find_if(idle_.begin(), idle_.end(),
                               [&](const Seat* s) { return !address || s->address_ == *address; });
  if (it == idle_.end()) return false;
  Seat& seat = **it;
  release(seat);
  ++evicted_;
  if (seat.close_) seat.close_();
  return true;
}

void ConnectionTable::release(Seat& seat) {
  if (seat.idle_) idle_.erase(seat.idleAt_);
  seat.idle_ = false;
  seat.counted_ = false;
  --open_;
  if (const auto it = perAddress_.find(seat.address_); it != perAddress_.end() && --it->second == 0)
    perAddress_.erase(it);
}

}  // namespace pf::server
