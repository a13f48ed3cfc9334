// Two chess clocks on the monotonic clock. Only the side to move runs; a move charges it the
// time since it started running and adds the increment. The caller passes the time, so the
// clock is pure and can be stopped across a restart without charging the time in between.
#pragma once

#include <array>
#include <chrono>
#include <optional>

#include "chess/types.h"

namespace pf::server {

class GameClock {
 public:
  using Time = std::chrono::steady_clock::time_point;
  using Duration = std::chrono::steady_clock::duration;

  GameClock() = default;
  GameClock(Duration initial, Duration increment);

  // Restored values: nothing runs until run().
  void set(Duration white, Duration black, chess::Color active);

  void run(Time now);
  // Stops the running side, charging it until `now`.
  void halt(Time now);
  bool running() const { return since_.has_value(); }

  // The side to move has moved: charge it, add the increment, hand over to the other side.
  void press(Time now);

  // Time left, never below zero.
  Duration left(chess::Color c, Time now) const;
  chess::Color active() const { return active_; }
  // When the running side reaches zero; nothing while halted.
  std::optional<Time> flagAt() const;

 private:
  std::array<Duration, 2> left_{};
  Duration increment_{};
  chess::Color active_ = chess::Color::White;
  std::optional<Time> since_;
};

}  // namespace pf::server
