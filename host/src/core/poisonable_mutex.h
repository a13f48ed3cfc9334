#pragma once

#include <exception>
#include <mutex>

#include "result.h"

namespace pawnforge {

inline constexpr const char* kPoisonedLock = "poisoned lock: another task failed inside";

// A mutex that remembers a holder that left by an exception: whatever it guarded may be half
// done, so every later holder is refused instead of carrying on.
class PoisonableMutex {
 public:
  class Guard {
   public:
    Guard(Guard&&) noexcept = default;
    Guard& operator=(Guard&&) = delete;
    ~Guard() {
      if (owner_ && lock_.owns_lock() && std::uncaught_exceptions() > exceptionsAtEntry_)
        owner_->poisoned_ = true;
    }

   private:
    friend class PoisonableMutex;
    explicit Guard(PoisonableMutex& owner)
        : owner_(&owner), lock_(owner.mutex_), exceptionsAtEntry_(std::uncaught_exceptions()) {}
    PoisonableMutex* owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptionsAtEntry_;
  };

  // Waits for the lock; fails at once (after taking it) when an earlier holder left by a fault.
  Result<Guard> lock() {
    Guard guard(*this);
    if (poisoned_) return fail(kPoisonedLock);
    return guard;
  }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;  // only touched while the mutex is held
};

}  // namespace pawnforge
