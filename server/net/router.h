// Handlers registered by method and path. The engine endpoints, and later the Chess.com and
// coach endpoints, each add their own; anything unmatched goes to the fallback (the static
// files). A path may also take over the connection on an upgrade request (the rooms' WebSocket).
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/http_types.h"

namespace pf::server {

class Exchange;
using Handler = std::function<void(const std::shared_ptr<Exchange>&)>;
// Receives the connection, the upgrade request, any bytes already read after it, and the
// connection's place among the open ones, to be kept for as long as the connection lives.
using UpgradeHandler = std::function<void(boost::asio::ip::tcp::socket, Request,
                                          boost::beast::flat_buffer, std::shared_ptr<void>)>;

class Router {
 public:
  // Exact path ("/api/health").
  void add(http::verb method, std::string path, Handler handler);
  // Every path starting with `prefix` ("/api/chesscom/profile/").
  void addPrefix(http::verb method, std::string prefix, Handler handler);
  void setFallback(Handler handler) { fallback_ = std::move(handler); }
  // Requests to `path` carrying "Upgrade" (any method) go to `handler` with the connection.
  void addUpgrade(std::string path, UpgradeHandler handler);
  const UpgradeHandler* findUpgrade(std::string_view path) const;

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
  std::vector<std::pair<std::string, UpgradeHandler>> upgrades_;
  Handler fallback_;
};

}  // namespace pf::server
