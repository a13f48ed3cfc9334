#include <nlohmann/json.hpp>

#include "api/routes.h"
#include "net/exchange.h"

namespace pf::server {

void addHealthRoute(Router& router, const EnginePool& pool, std::string version) {
  router.add(http::verb::get, "/api/health", [&pool, version](const std::shared_ptr<Exchange>& ex) {
    const auto s = pool.stats();
    ex->replyJson(http::status::ok, {{"status", "ok"},
                                     {"version", version},
                                     {"engines",
                                      {{"total", s.engines},
                                       {"busy", s.busy},
                                       {"free", s.engines - s.busy},
                                       {"queued", s.queued},
                                       {"restarts", s.restarts},
                                       {"dropped", s.dropped + s.stopped}}}});
  });
}

}  // namespace pf::server
