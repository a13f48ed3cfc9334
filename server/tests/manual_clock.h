// Time the test moves by hand: code that reads the time through a clock seam sees a minute go by
// at once, and no test sleeps for it.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>

namespace pf::server::test {

class ManualClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  TimePoint now() const { return start_ + std::chrono::nanoseconds(offset_.load()); }
  void advance(std::chrono::nanoseconds by) { offset_ += by.count(); }
  // The seam's form; the clock must outlive whatever holds it.
  std::function<TimePoint()> reader() {
    return [this] { return now(); };
  }

 private:
  const TimePoint start_ = std::chrono::steady_clock::now();
  std::atomic<long long> offset_{0};
};

}  // namespace pf::server::test
