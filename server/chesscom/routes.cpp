/*
 * Serves the three Chess.com endpoints. Profile and scan requests are validated first, then ask
 * the shared PlayerCache for the player's data, and the callback replies from whichever thread
 * delivers the result. A scan also holds a ticket on the service's progress board. It runs its
 * engine analysis as a cancellable group of the EnginePool, so a client that leaves stops that
 * work.
 */
#include "chesscom/routes.h"

#include "api/request_fields.h"
#include "api/routes.h"
#include "chesscom/records_json.h"
#include "chesscom/requests.h"
#include "chesscom/scan_runner.h"
#include "net/exchange.h"

namespace pf::server {

namespace {

using ExchangePtr = std::shared_ptr<Exchange>;

constexpr std::string_view kProfilePrefix = "/api/chesscom/profile/";
constexpr std::string_view kProgressPrefix = "/api/chesscom/scan/progress/";

// Progress is kept per client id and player, so the id taken from the X-PF-Client header lets a
// poll read the scan that the same client started.
std::string clientOf(const ExchangePtr& ex) {
  const auto h = ex->request()["X-PF-Client"];
  return clientIdOf(std::string_view(h.data(), h.size()));
}

void replyFailure(const ExchangePtr& ex, const ChessComFailure& f, const std::string& shown) {
  ex->replyError(static_cast<http::status>(failureStatus(f)), failureMessage(f, shown));
}

// A queued fetch is dropped when every client waiting for it has left.
PlayerCache::Wanted stillWanted(const ExchangePtr& ex) {
  // Only a weak_ptr is held, so a queued fetch does not keep the exchange alive; the fetch counts
  // as unwanted once the exchange is gone or abandoned.
  return [weak = std::weak_ptr<Exchange>(ex)] {
    const auto live = weak.lock();
    return live && !live->abandoned();
  };
}

void profile(ChessComService& s, const ExchangePtr& ex) {
  // Both values are read before the cache is asked, so a bad name or limit throws before any fetch
  // starts.
  const auto name = readNameSegment(ex->path().substr(kProfilePrefix.size()));
  const auto limit = static_cast<std::size_t>(readProfileLimit(ex->query()));
  s.cache().get(
      name.user,
      [ex, shown = name.shown, limit](const ChessComResult& r) {
        if (const auto* f = std::get_if<ChessComFailure>(&r)) return replyFailure(ex, *f, shown);
        const auto& data = *std::get<std::shared_ptr<const ChessComData>>(r);
        ex->replyJson(http::status::ok, profileJson(data.player, data.ratings, data.games, limit));
      },
      stillWanted(ex));
}

void startScan(ChessComService& s, const ExchangePtr& ex, const ScanRequest& req,
               const ChessComData& data, std::shared_ptr<ScanProgressBoard::Ticket> ticket) {
  // Takes the first maxGames games of the cached list, or all of them when there are fewer; the
  // games are copied out of the shared, const cache data.
  std::vector<ChessComGame> games(
      data.games.begin(),
      data.games.begin() + std::min<std::size_t>(data.games.size(), req.maxGames));
  if (games.empty()) {
    ticket->end();
    return ex->replyError(
        http::status::not_found,
        "Aucune partie d'échecs classique trouvée pour \"" + req.name.shown + "\" sur Chess.com.");
  }
  auto group = s.pool().openGroup();
  // Leaving the exchange cancels the group, so the pool stops analysis that no one is waiting for.
  ex->onAbandon([&pool = s.pool(), group] { pool.cancel(group); });
  runScan(
      s.pool(), group, std::move(games),
      [ticket](int done, int total) { ticket->analysing(done, total); },
      [ex, ticket](ScanOutcome o) {
        ticket->end();  // before the reply, so a poll after it sees the scan over
        // A cancelled scan ends the ticket but gets no reply.
        if (o.cancelled) return;
        if (!o.scan) return ex->replyError(http::status::service_unavailable, o.error);
        ex->replyJson(http::status::ok, toJson(*o.scan));
      });
}

void scan(ChessComService& s, const ExchangePtr& ex) {
  const auto req = readScanRequest(ex->request().body());
  // The ticket starts before the fetch, so polls made during the Chess.com download can already
  // find the scan.
  auto ticket = s.progress().start(clientOf(ex), req.name.user);
  s.cache().get(
      req.name.user,
      [&s, ex, req, ticket](const ChessComResult& r) {
        if (const auto* f = std::get_if<ChessComFailure>(&r)) {
          ticket->end();
          return replyFailure(ex, *f, req.name.shown);
        }
        // A client that left during the fetch starts no engine work.
        if (ex->abandoned()) return;
        // An exception while starting the scan ends the ticket and answers 500, so the request
        // does not hang.
        try {
          startScan(s, ex, req, *std::get<std::shared_ptr<const ChessComData>>(r), ticket);
        } catch (const std::exception&) {
          ticket->end();
          ex->replyError(http::status::internal_server_error, "Erreur interne du serveur.");
        }
      },
      stillWanted(ex));
}

void progress(ChessComService& s, const ExchangePtr& ex) {
  const auto name = readNameSegment(ex->path().substr(kProgressPrefix.size()));
  ex->replyJson(http::status::ok, s.progress().read(clientOf(ex), name.user));
}

}  // namespace

ChessComService::ChessComService(EnginePool& pool, ChessComSettings settings)
    : pool_(pool),
      settings_(std::move(settings)),
      cache_(
          [this](const std::string& user, const std::atomic<bool>& stop,
                 PlayerCache::Clock::time_point deadline) {
            // settings_ is declared before cache_, so it is already built when this fetcher and
            // the limits below read it.
            return fetchChessComPlayer(settings_, user, stop, deadline);
          },
          {settings_.cacheFor, settings_.cachedPlayers, settings_.cacheBytes,
           settings_.queuedFetches, settings_.fetchTimeout, settings_.fetchThreads,
           settings_.clock}) {}

void addChessComRoutes(Router& router, ChessComService& s) {
  router.addPrefix(http::verb::get, std::string(kProfilePrefix),
                   guarded([&s](const ExchangePtr& ex) { profile(s, ex); }));
  router.add(http::verb::post, "/api/chesscom/scan",
             guarded([&s](const ExchangePtr& ex) { scan(s, ex); }));
  router.addPrefix(http::verb::get, std::string(kProgressPrefix),
                   guarded([&s](const ExchangePtr& ex) { progress(s, ex); }));
}

}  // namespace pf::server
