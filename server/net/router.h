// Handlers registered by method and path. The engine endpoints, and later the rooms, Chess.com
// and coach endpoints, each add their own; anything unmatched goes to the fallback (the static
// files).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/http_types.h"

namespace pf::server {

class Exchange;
using Handler = std::function<void(const std::shared_ptr<Exchange>&)>;

class Router {
 public:
  // Exact path ("/api/health").
  void add(http::verb method, std::string path, Handler handler);
  // Every path starting with `prefix` ("/api/chesscom/profile/").
  void addPrefix(http::verb method, std::string prefix, Handler handler);
  void setFallback(Handler handler) { fallback_ = std::move(handler); }

  struct Match {
    const Handler* handler = nullptr;  // null when nothing matched
    std::vector<http::verb> allowed;   // methods of a path that exists with other methods
  };
  Match find(http::verb method, std::string_view path) const;
  const Handler* fallback() const { return fallback_ ? &fallback_ : nullptr; }

 private:
  struct Route {
    http::verb method;
    std::string path;
    bool prefix;
    Handler handler;
  };
  std::vector<Route> routes_;
  Handler fallback_;
};

}  // namespace pf::server
