#include <nlohmann/json.hpp>

#include "api/routes.h"
#include "net/exchange.h"

namespace pf::server {

void addHealthRoute(Router& router, const EnginePool& pool, std::string version) {
  router.add(http::verb::get, "/api/health", [&pool, version](const std::shared_ptr<Exchange>& ex) {
    const auto s = pool.stats();
    // A process whose engines cannot start answers 503, so a load balancer takes it out; one
    // still starting its first engines is not counted as broken.
    const bool degraded = s.ready == 0 && !s.starting;
    ex->replyJson(degraded ? http::status::service_unavailable : http::status::ok,
                  {{"status", degraded ? "degraded" : "ok"},
                   {"engines", s.ready},
                   {"version", version},
                   {"pool",
                    {{"total", s.engines},
                     {"busy", s.busy},
                     {"free", s.engines - s.busy},
                     {"queued", s.queued},
                     {"restarts", s.restarts},
                     {"dropped", s.dropped + s.stopped}}}});
  });
}

}  // namespace pf::server
