/*
 * Holds one request and hands its reply to the connection's sink on the I/O executor. replied_
 * lets only the first reply through without taking the lock. mutex_ guards abandoned_, the sink
 * and the abandon callbacks, so a reply that comes after abandonment sends nothing.
 */
#include "net/exchange.h"

#include <boost/asio/post.hpp>
#include <nlohmann/json.hpp>

#include "net/url_path.h"

namespace pf::server {

Exchange::Exchange(Request request, boost::asio::any_io_executor executor, Sink sink)
    : request_(std::move(request)), executor_(std::move(executor)), sink_(std::move(sink)) {}

std::string_view Exchange::path() const {
  const auto t = request_.target();
  return splitTarget(std::string_view(t.data(), t.size())).path;
}

std::string_view Exchange::query() const {
  const auto t = request_.target();
  return splitTarget(std::string_view(t.data(), t.size())).query;
}

void Exchange::reply(Response res) {
  // The flag is set even when the reply is then dropped for a departed client, so later replies do
  // nothing either.
  if (replied_.exchange(true)) return;
  Sink sink;
  {
    std::lock_guard lock(mutex_);
    if (abandoned_) return;
    sink = std::move(sink_);
  }
  // The sink runs on the executor rather than on the caller's thread, which may be an engine
  // thread.
  boost::asio::post(executor_, [sink = std::move(sink), res = std::move(res)]() mutable {
    sink(std::move(res));
  });
}

void Exchange::replyJson(http::status status, const nlohmann::json& body) {
  reply(jsonResponse(status, body, request_.version()));
}

void Exchange::replyError(http::status status, std::string_view message) {
  reply(errorResponse(status, message, request_.version()));
}

void Exchange::onAbandon(std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    if (!abandoned_) {
      onAbandon_.push_back(std::move(fn));
      return;
    }
  }
  // Registered after abandonment: the callback runs at once on the caller's thread, outside the
  // lock.
  fn();
}

bool Exchange::abandoned() const {
  std::lock_guard lock(mutex_);
  return abandoned_;
}

void Exchange::abandon() {
  std::vector<std::function<void()>> callbacks;
  {
    std::lock_guard lock(mutex_);
    if (abandoned_) return;
    abandoned_ = true;
    callbacks.swap(onAbandon_);
    sink_ = nullptr;  // lets the connection go
  }
  // Callbacks run after the lock is released, so one may call abandoned() or onAbandon on this
  // exchange without deadlock.
  for (auto& fn : callbacks) fn();
}

Response jsonResponse(http::status status, const nlohmann::json& body, unsigned version) {
  Response res{status, version};
  res.set(http::field::content_type, "application/json; charset=utf-8");
  res.set(http::field::cache_control, "no-store");
  // Invalid UTF-8 in the body is replaced instead of making dump throw.
  res.body() = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return res;
}

Response errorResponse(http::status status, std::string_view message, unsigned version) {
  return jsonResponse(status, nlohmann::json{{"error", message}}, version);
}

}  // namespace pf::server
