// The coach's answer without a language model: the request's verdict, evaluation, best move,
// plan and verified facts in plain French sentences. It only repeats what the request says.
#pragma once

#include <string>

#include "coach/coach_request.h"

namespace pf::server {

std::string factsAnswer(const CoachRequest& req);

}  // namespace pf::server
