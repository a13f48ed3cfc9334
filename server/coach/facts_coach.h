// The coach without a model: reads which question was asked and answers it in a few French
// sentences drawn only from the request's computed facts, ending with one thing to do. The
// interface's factsCoach.ts writes the same bytes for the same request; the shared vectors in
// data/vectors/coach.json hold both to it.
#pragma once

#include <string>

#include "coach/coach_intent.h"
#include "coach/coach_request.h"

namespace pf::server {

struct FactsCoachAnswer {
  CoachIntent intent = CoachIntent::Unknown;
  std::string text;
};

FactsCoachAnswer factsCoachAnswer(const CoachRequest& req);

}  // namespace pf::server
