// The coach without a model: reads which question was asked and answers it in a few French
// sentences drawn only from the request's computed facts, ending with one thing to do. The
// interface's factsCoach.ts writes the same bytes for the same request; the shared vectors in
// data/vectors/coach.json hold both to it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "chess/scoring.h"
#include "coach/coach_intent.h"
#include "coach/coach_request.h"

namespace pf::server {

struct FactsCoachAnswer {
  CoachIntent intent = CoachIntent::Unknown;
  std::string text;
};

FactsCoachAnswer factsCoachAnswer(const CoachRequest& req);

// A verdict in words, as the coach writes it ("grosse erreur").
const char* verdictWords(chess::Classification c);

struct IntentFacts {
  CoachIntent intent = CoachIntent::Unknown;
  std::string label;  // "le meilleur coup et pourquoi"; empty when not understood
  std::vector<std::string> facts;
};

// The question's intent and only the facts that answer it, in their order; every fact when the
// question was not understood. A piece question keeps the facts naming that piece.
IntentFacts factsForQuestion(std::string_view question, const std::vector<std::string>& facts);

}  // namespace pf::server
