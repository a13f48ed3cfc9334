// One request and its reply. A handler may reply at once or later from any thread (after an
// engine search); the first reply wins. When the client goes away before the reply, the
// abandon callbacks run so the work for it can stop.
#pragma once

#include <atomic>
#include <boost/asio/any_io_executor.hpp>
#include <functional>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "net/http_types.h"

namespace pf::server {

class Exchange : public std::enable_shared_from_this<Exchange> {
 public:
  using Sink = std::function<void(Response)>;  // runs on the I/O thread

  Exchange(Request request, boost::asio::any_io_executor executor, Sink sink);

  const Request& request() const { return request_; }
  // The target's path, before any "?", not decoded.
  std::string_view path() const;
  std::string_view query() const;

  void reply(Response res);
  void replyJson(http::status status, const nlohmann::json& body);
  // {"error": message}
  void replyError(http::status status, std::string_view message);
  bool replied() const { return replied_.load(); }

  // `fn` runs on the I/O thread if the client leaves before the reply (at once if it has).
  void onAbandon(std::function<void()> fn);
  bool abandoned() const;
  // Called by the connection when the client went away.
  void abandon();

 private:
  Request request_;
  boost::asio::any_io_executor executor_;
  Sink sink_;
  std::atomic<bool> replied_{false};
  mutable std::mutex mutex_;
  bool abandoned_ = false;
  std::vector<std::function<void()>> onAbandon_;
};

// A JSON reply (UTF-8, not cached).
Response jsonResponse(http::status status, const nlohmann::json& body, unsigned version = 11);
Response errorResponse(http::status status, std::string_view message, unsigned version = 11);

}  // namespace pf::server
