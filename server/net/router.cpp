/*
 * Keeps routes in registration order and finds one by scanning them. find returns the first route
 * whose path matches and whose method equals the request's. Otherwise it returns no handler, plus
 * the methods of every matching route.
 */
#include "net/router.h"

namespace pf::server {

void Router::add(http::verb method, std::string path, Handler handler) {
  routes_.push_back({method, std::move(path), false, std::move(handler)});
}

void Router::addPrefix(http::verb method, std::string prefix, Handler handler) {
  routes_.push_back({method, std::move(prefix), true, std::move(handler)});
}

void Router::addUpgrade(std::string path, UpgradeHandler handler) {
  upgrades_.emplace_back(std::move(path), std::move(handler));
}

const UpgradeHandler* Router::findUpgrade(std::string_view path) const {
  for (const auto& [p, handler] : upgrades_)
    if (p == path) return &handler;
  return nullptr;
}

Router::Match Router::find(http::verb method, std::string_view path) const {
  Match match;
  for (const auto& r : routes_) {
    // A prefix route matches when the path begins with it; substr clamps at the path's end, so a
    // shorter path just fails the comparison.
    const bool hit = r.prefix ? path.substr(0, r.path.size()) == r.path : path == r.path;
    if (!hit) continue;
    if (r.method == method) {
      match.handler = &r.handler;
      return match;
    }
    match.allowed.push_back(r.method);
  }
  return match;
}

}  // namespace pf::server
