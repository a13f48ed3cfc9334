// The coach's answer without a language model. A hint (levels 1 and 2) lists the verdict,
// evaluation and a clue without the move; otherwise the facts coach answers the question asked.
// It only repeats what the request says.
#pragma once

#include <string>

#include "coach/coach_request.h"

namespace pf::server {

std::string factsAnswer(const CoachRequest& req);

}  // namespace pf::server
