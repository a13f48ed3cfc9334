/*
 * Runs the injected check on one background thread started by the constructor. request queues an
 * answer and wakes the thread only when no check is in flight, and each finished check hands one
 * result to every answer queued before it ended. mutex_ guards the queue and both flags. The
 * destructor sets stopping_ and joins.
 */
#include "shared_check.h"

namespace pawnforge {

SharedCheck::SharedCheck(Check check) : check_(std::move(check)) {
  thread_ = std::thread([this] { work(); });
}

SharedCheck::~SharedCheck() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void SharedCheck::request(std::chrono::milliseconds limit, Answer answer) {
  {
    std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(answer));
    if (running_) return;
    running_ = true;
    limit_ = limit;
  }
  wake_.notify_one();
}

void SharedCheck::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return running_ || stopping_; });
    if (!running_) return;  // stopping with nothing asked
    const auto limit = limit_;
    lock.unlock();
    Result<nlohmann::json> offer = fail("Erreur interne : vérification interrompue");
    try {
      offer = check_(limit);
    } catch (const std::exception& e) {
      offer = fail(std::string("Erreur interne : ") + e.what());
    }
    lock.lock();
    std::vector<Answer> answers;
    // Requests arriving after this swap start the next check instead.
    answers.swap(waiting_);
    running_ = false;
    lock.unlock();
    // A request made from an answer starts a new check: this one is over.
    for (const auto& answer : answers) answer(offer);
    lock.lock();
  }
}

}  // namespace pawnforge
