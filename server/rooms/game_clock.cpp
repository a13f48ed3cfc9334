/*
 * Keeps each side's remaining time as a stored duration, plus the instant the active side started
 * while the clock runs. halt folds the running charge into the stored value, and press calls it
 * before adding the increment and switching sides.
 */
#include "rooms/game_clock.h"

#include <algorithm>

namespace pf::server {

namespace {
int index(chess::Color c) {
  return static_cast<int>(c);
}
}  // namespace

GameClock::GameClock(Duration initial, Duration increment)
    : left_{initial, initial}, increment_(increment) {}

void GameClock::set(Duration white, Duration black, chess::Color active) {
  left_ = {white, black};
  active_ = active;
  since_.reset();
}

// Does nothing when already running, so a repeated call keeps the original start.
void GameClock::run(Time now) {
  if (!since_) since_ = now;
}

void GameClock::halt(Time now) {
  left_[index(active_)] = left(active_, now);
  since_.reset();
}

void GameClock::press(Time now) {
  const bool wasRunning = running();
  halt(now);
  left_[index(active_)] += increment_;
  active_ = chess::opposite(active_);
  if (wasRunning) run(now);
}

GameClock::Duration GameClock::left(chess::Color c, Time now) const {
  auto t = left_[index(c)];
  if (since_ && c == active_) t -= now - *since_;
  return std::max(t, Duration::zero());
}

// The stored time of the active side counted from its start, which is the instant it reaches zero.
std::optional<GameClock::Time> GameClock::flagAt() const {
  if (!since_) return std::nullopt;
  return *since_ + left_[index(active_)];
}

}  // namespace pf::server
