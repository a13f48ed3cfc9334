#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "result.h"

namespace pawnforge {

// Runs the update check on a thread of its own, one at a time: with the network gone a check
// waits for its whole time limit, and each visit to the home screen asks again. A request made
// while a check runs gets that check's answer instead of starting another.
class SharedCheck {
 public:
  using Check = std::function<Result<nlohmann::json>(std::chrono::milliseconds limit)>;
  using Answer = std::function<void(const Result<nlohmann::json>& offer)>;

  explicit SharedCheck(Check check);
  SharedCheck(const SharedCheck&) = delete;
  SharedCheck& operator=(const SharedCheck&) = delete;
  ~SharedCheck();  // waits for a running check to answer

  // Returns at once; `answer` is called on the check's thread. `limit` applies only when this
  // request starts the check.
  void request(std::chrono::milliseconds limit, Answer answer);

 private:
  void work();

  Check check_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Answer> waiting_;  // those the next or running check answers
  std::chrono::milliseconds limit_{0};
  bool running_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace pawnforge
