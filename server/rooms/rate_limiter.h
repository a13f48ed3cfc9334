// A token bucket: `burst` messages at once, refilled at `perSecond`.
#pragma once

#include <algorithm>
#include <chrono>

namespace pf::server {

class RateLimiter {
 public:
  using Time = std::chrono::steady_clock::time_point;

  RateLimiter(double burst, double perSecond) : burst_(burst), rate_(perSecond), tokens_(burst) {}

  // Refills by elapsed seconds times rate, capped at burst. The first call skips refill because
  // last_ is still default. With burst 5 and rate 1, an emptied bucket allows 2 messages 2.5 s
  // later.
  bool take(Time now) {
    if (last_ != Time{})
      tokens_ =
          std::min(burst_, tokens_ + std::chrono::duration<double>(now - last_).count() * rate_);
    last_ = now;
    if (tokens_ < 1) return false;
    tokens_ -= 1;
    return true;
  }

 private:
  double burst_;
  double rate_;
  double tokens_;
  Time last_{};
};

}  // namespace pf::server
