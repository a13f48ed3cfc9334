/*
 * Registers the three POST engine endpoints. Each handler first reads and checks the request body
 * synchronously, so a RequestError thrown there is answered through guarded. It then opens a
 * search group tied to the client's connection and hands the work to the engine pool, together
 * with a callback that replies later. The callbacks hold the exchange's shared pointer, which
 * keeps it alive until the reply. A cancelled outcome sends nothing, since the client has gone.
 */
#include "analysis/position_analysis.h"
#include "api/records_json.h"
#include "api/request_fields.h"
#include "api/routes.h"
#include "net/exchange.h"
#include "review/review_runner.h"

namespace pf::server {

namespace {

using ExchangePtr = std::shared_ptr<Exchange>;

// A search group for one request, dropped when its client leaves.
std::shared_ptr<SearchGroup> groupFor(EnginePool& pool, const ExchangePtr& ex) {
  auto group = pool.openGroup();
  // The abandon callback holds `pool` by reference, so the pool must outlive every exchange. The
  // group is shared with that callback.
  ex->onAbandon([&pool, group] { pool.cancel(group); });
  return group;
}

void analyze(EngineServices& s, const ExchangePtr& ex) {
  auto req = readAnalyzeRequest(ex->request().body());
  // The engine gets the position as the rules library writes it, never the text received.
  const std::string engineFen = req.fen.position.fen();
  s.pool.submit(groupFor(s.pool, ex), {engineFen, req.depth, req.multipv, {}},
                [ex, text = std::move(req.fen.text), engineFen,
                 movesSan = std::move(req.movesSan)](SearchOutcome o) mutable {
                  if (o.status == SearchOutcome::Status::Cancelled) return;
                  if (!o.ok())
                    return ex->replyError(http::status::service_unavailable,
                                          "Moteur indisponible : " + o.error);
                  // This callback runs after the handler has returned, outside guarded, so it has
                  // to catch its own exceptions and reply with 500.
                  try {
                    auto analysis = buildPositionAnalysis(
                        std::move(text), parseEngineOutput(engineFen, o.lines), movesSan);
                    ex->replyJson(http::status::ok, toJson(analysis));
                  } catch (const std::exception&) {
                    ex->replyError(http::status::internal_server_error,
                                   "Erreur interne du serveur.");
                  }
                });
}

void gameReview(EngineServices& s, const ExchangePtr& ex) {
  auto req = readReviewRequest(ex->request().body());
  runReview(s.pool, groupFor(s.pool, ex), std::move(req.pgn), req.budget, [ex](ReviewOutcome o) {
    if (o.cancelled) return;
    // A missing review with no cancellation is answered with 503 and the outcome's own error text.
    if (!o.review) return ex->replyError(http::status::service_unavailable, o.error);
    ex->replyJson(http::status::ok, toJson(*o.review));
  });
}

void botMove(EngineServices& s, const ExchangePtr& ex) {
  auto req = readBotMoveRequest(ex->request().body(), *s.bot.styles);
  runBotMove(s.pool, groupFor(s.pool, ex), s.bot, req.fen.position.fen(), std::move(req.movesSan),
             std::move(req.bot), [ex](BotOutcome o) {
               if (o.cancelled) return;
               // The error status comes from the bot outcome itself, not a fixed 503.
               if (!o.move) return ex->replyError(static_cast<http::status>(o.status), o.error);
               ex->replyJson(http::status::ok, toJson(*o.move));
             });
}

}  // namespace

// RequestError derives from std::runtime_error, so it must be caught first. Otherwise every
// refused request would be answered as a 500.
Handler guarded(Handler handler) {
  return [handler = std::move(handler)](const ExchangePtr& ex) {
    try {
      handler(ex);
    } catch (const RequestError& e) {
      ex->replyError(static_cast<http::status>(e.status), e.what());
    } catch (const std::exception&) {
      ex->replyError(http::status::internal_server_error, "Erreur interne du serveur.");
    }
  };
}

// The handlers capture `s` by reference, so the services must live as long as the router.
void addEngineRoutes(Router& router, EngineServices& s) {
  router.add(http::verb::post, "/api/engine/analyze",
             guarded([&s](const ExchangePtr& ex) { analyze(s, ex); }));
  router.add(http::verb::post, "/api/engine/game-review",
             guarded([&s](const ExchangePtr& ex) { gameReview(s, ex); }));
  router.add(http::verb::post, "/api/engine/bot-move",
             guarded([&s](const ExchangePtr& ex) { botMove(s, ex); }));
}

}  // namespace pf::server
