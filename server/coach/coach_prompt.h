// The coach prompt built from a request: the same system and user texts the interface builds
// for its own language-model providers.
#pragma once

#include <string>

#include "coach/coach_request.h"

namespace pf::server {

struct CoachPrompt {
  std::string system;
  std::string user;
};

CoachPrompt buildCoachPrompt(const CoachRequest& req);

// Centipawns as pawns with two decimals and a point: -125 -> "-1.25".
std::string formatPawns(double evalCp);

}  // namespace pf::server
