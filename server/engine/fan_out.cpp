/*
 * Sends a batch of searches from one group to the pool and calls back once, with every outcome in
 * submission order. A shared Gather, held by each per-search callback, stores every outcome at its
 * index and counts down the searches still out. The callback that brings the count to zero hands
 * the vector on.
 */
#include "engine/fan_out.h"

#include <mutex>

namespace pf::server {

namespace {

struct Gather {
  std::mutex mutex;
  std::vector<SearchOutcome> outcomes;
  std::size_t remaining;
  OutcomesCallback done;
};

}  // namespace

void searchAll(EnginePool& pool, const std::shared_ptr<SearchGroup>& group,
               std::vector<SearchRequest> searches, OutcomesCallback done) {
  if (searches.empty()) {
    done({});
    return;
  }
  auto gather = std::make_shared<Gather>();
  gather->outcomes.resize(searches.size());
  gather->remaining = searches.size();
  gather->done = std::move(done);
  for (std::size_t i = 0; i < searches.size(); ++i) {
    pool.submit(group, std::move(searches[i]), [gather, i](SearchOutcome outcome) {
      bool last = false;
      {
        std::lock_guard lock(gather->mutex);
        gather->outcomes[i] = std::move(outcome);
        // The countdown runs under the mutex because callbacks arrive on different pool threads.
        last = --gather->remaining == 0;
      }
      // The callback runs outside the mutex, and the last Gather reference goes once every
      // per-search callback is destroyed.
      if (last) gather->done(std::move(gather->outcomes));
    });
  }
}

const SearchOutcome* firstProblem(const std::vector<SearchOutcome>& outcomes) {
  // Cancellations are looked for first, so a batch with both a failure and a cancellation reports
  // the cancellation.
  for (const auto& o : outcomes)
    if (o.status == SearchOutcome::Status::Cancelled) return &o;
  for (const auto& o : outcomes)
    if (!o.ok()) return &o;
  return nullptr;
}

}  // namespace pf::server
