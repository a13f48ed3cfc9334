// POST /api/coach/explain: a CoachReply ({provider, model, explanation}) for a CoachRequest.
// With a language model configured, the server writes its own prompt from the request, asks the
// model once and checks the answer; an answer naming a piece, move or square the request does
// not support, or no answer at all, gives way to the facts-based answer. Without a model the
// facts-based answer comes at once.
#pragma once

#include <atomic>
#include <nlohmann/json.hpp>

#include "coach/coach_request.h"
#include "coach/ollama_chat.h"
#include "net/router.h"
#include "net/task_pool.h"

namespace pf::server {

inline constexpr const char* kFactsProvider = "pawnforge";
inline constexpr const char* kFactsModel = "faits-verifies";

class CoachService {
 public:
  explicit CoachService(OllamaSettings settings, int threads = 2);
  ~CoachService();
  bool hasModel() const { return !settings_.baseUrl.empty() && !settings_.model.empty(); }
  const OllamaSettings& settings() const { return settings_; }
  const std::atomic<bool>& stopping() const { return stop_; }
  TaskPool& pool() { return pool_; }

 private:
  OllamaSettings settings_;
  std::atomic<bool> stop_{false};
  TaskPool pool_;  // last: its threads end first
};

// The reply for a request, asking the model when there is one. Blocking with a model.
nlohmann::json coachReply(const CoachService& service, const CoachRequest& req);

void addCoachRoute(Router& router, CoachService& service);

}  // namespace pf::server
