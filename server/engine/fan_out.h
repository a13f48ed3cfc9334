// Several searches of one request sent to the pool at once, gathered in their order.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/engine_pool.h"

namespace pf::server {

using OutcomesCallback = std::function<void(std::vector<SearchOutcome>)>;

// `done` runs once, on the thread that delivers the last outcome, with the outcomes in the order
// of `searches` (at once, with none, when `searches` is empty).
void searchAll(EnginePool& pool, const std::shared_ptr<SearchGroup>& group,
               std::vector<SearchRequest> searches, OutcomesCallback done);

// The first failure or cancellation among the outcomes, if any.
const SearchOutcome* firstProblem(const std::vector<SearchOutcome>& outcomes);

}  // namespace pf::server
