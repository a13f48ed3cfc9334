// Waits for something to become true, for at most `limit`, and fails the test with `what` when
// it never does. Readiness waits only: proving an absence goes through an event or a clock.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace pf::server::test {

template <class Test>
bool waitUntil(Test&& test, std::chrono::milliseconds limit, const std::string& what) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!test()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ADD_FAILURE() << "still waiting after " << limit.count() << " ms: " << what;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace pf::server::test
