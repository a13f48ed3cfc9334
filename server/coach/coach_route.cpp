/*
 * Serves the coach endpoint. Without a model the handler answers at once from the request's facts.
 * With a model it posts the work to the service's pool, so the blocking model call runs on a pool
 * thread. There coachReply asks the model once and falls back to the facts answer when the call
 * yields nothing or the answer cites claims the request does not hold. The destructor raises the
 * stop flag that every model call receives.
 */
#include "coach/coach_route.h"

#include <iostream>

#include "api/routes.h"
#include "coach/claims.h"
#include "coach/facts_answer.h"
#include "net/exchange.h"

namespace pf::server {

namespace {

nlohmann::json reply(const std::string& provider, const std::string& model,
                     const std::string& explanation) {
  return {{"provider", provider}, {"model", model}, {"explanation", explanation}};
}

nlohmann::json factsReply(const CoachRequest& req) {
  return reply(kFactsProvider, kFactsModel, factsAnswer(req));
}

}  // namespace

CoachService::CoachService(OllamaSettings settings, int threads)
    : settings_(std::move(settings)), pool_(threads) {}

CoachService::~CoachService() {
  stop_ = true;  // ends the model calls under way before the pool joins its threads
}

nlohmann::json coachReply(const CoachService& s, const CoachRequest& req) {
  if (!s.hasModel()) return factsReply(req);
  const auto answer = askOllama(s.settings(), buildCoachPrompt(req), s.stopping());
  if (!answer) return factsReply(req);
  // checkAnswer returns the claims in the answer that the request does not support; an empty list
  // is the only case where the model's text is sent.
  const auto claims = checkAnswer(*answer, req);
  if (!claims.empty()) {
    std::string list;
    for (const auto& c : claims) list += (list.empty() ? "" : ", ") + c;
    std::cerr << "Coach : réponse du modèle écartée (éléments absents de la requête : " << list
              << ")" << std::endl;
    return factsReply(req);
  }
  return reply("ollama", s.settings().model, *answer);
}

void addCoachRoute(Router& router, CoachService& s) {
  router.add(
      http::verb::post, "/api/coach/explain", guarded([&s](const std::shared_ptr<Exchange>& ex) {
        auto req = readCoachRequest(ex->request().body());
        if (!s.hasModel()) return ex->replyJson(http::status::ok, factsReply(req));
        // The exchange is captured by shared_ptr so it outlives the handler, and the request is
        // moved in. The service is captured by reference, which holds because the pool is one of
        // its members.
        s.pool().post([&s, ex, req = std::move(req)] {
          // A client that has gone away before the task starts costs no model call.
          if (ex->abandoned()) return;
          try {
            ex->replyJson(http::status::ok, coachReply(s, req));
          } catch (const std::exception&) {
            ex->replyError(http::status::internal_server_error, "Erreur interne du serveur.");
          }
        });
      }));
}

}  // namespace pf::server
