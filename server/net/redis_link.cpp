/*
 * Connects to Redis through hiredis in three ways: a blocking startup check, a URL parser, and
 * RedisLink, an asynchronous connection whose socket events the Events adapter turns into Asio
 * waits. start creates the context, installs the hooks and queues SELECT. connected and
 * disconnected report the link's state through onState_. Every connection failure schedules start
 * again after 300 ms. Each command passes its Callback to hiredis as a heap pointer that replied
 * takes back, while pub/sub replies go through pushed to onMessage_.
 */
#include "net/redis_link.h"

#include <hiredis/async.h>
#include <hiredis/hiredis.h>

#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>
#include <charconv>

namespace pf::server {

namespace asio = boost::asio;
using namespace std::chrono_literals;

namespace {

// The whole text must be a decimal number: "12" gives 12, while "12x", "" or "+1" give nothing.
std::optional<long> number(std::string_view text) {
  long v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size())
    return std::nullopt;
  return v;
}

// The pointers point into args, so args must outlive the returned vector. lens receives the byte
// lengths, which keeps arguments binary-safe.
std::vector<const char*> argvOf(const std::vector<std::string>& args, std::vector<size_t>& lens) {
  std::vector<const char*> argv;
  for (const auto& a : args) {
    argv.push_back(a.data());
    lens.push_back(a.size());
  }
  return argv;
}

}  // namespace

std::optional<RedisEndpoint> parseRedisUrl(const std::string& url) {
  constexpr std::string_view scheme = "redis://";
  // rfind at position 0 only tests for the prefix.
  if (url.rfind(scheme, 0) != 0) return std::nullopt;
  std::string_view rest(url);
  rest.remove_prefix(scheme.size());
  RedisEndpoint e;
  e.url = url;
  const auto slash = rest.find('/');
  std::string_view hostPort = rest.substr(0, slash);
  if (slash != std::string_view::npos) {
    const auto db = number(rest.substr(slash + 1));
    if (!db && slash + 1 != rest.size()) return std::nullopt;
    if (db && (*db < 0 || *db > 15)) return std::nullopt;
    e.db = db ? static_cast<int>(*db) : 0;
  }
  // The last colon is taken, so the port is whatever follows it; a colon with no valid port after
  // it refuses the address.
  const auto colon = hostPort.rfind(':');
  if (colon != std::string_view::npos) {
    const auto port = number(hostPort.substr(colon + 1));
    if (!port || *port < 1 || *port > 65535) return std::nullopt;
    e.port = static_cast<unsigned short>(*port);
    hostPort = hostPort.substr(0, colon);
  }
  if (hostPort.empty()) return std::nullopt;
  e.host = std::string(hostPort);
  return e;
}

std::optional<std::string> checkRedis(const RedisEndpoint& endpoint, int seconds) {
  // The same limit covers the connection and each command.
  const timeval limit{seconds, 0};
  redisContext* c = redisConnectWithTimeout(endpoint.host.c_str(), endpoint.port, limit);
  if (!c) return "Redis injoignable à " + endpoint.url + " (mémoire insuffisante).";
  std::optional<std::string> failure;
  if (c->err) {
    failure = "Redis injoignable à " + endpoint.url + " : " + c->errstr + ".";
  } else {
    redisSetTimeout(c, limit);
    // The loop stops at the first failure; the reply's error text, or the context's error when no
    // reply came, becomes the reason.
    for (const std::string& cmd : {"SELECT " + std::to_string(endpoint.db), std::string("PING")}) {
      auto* reply = static_cast<redisReply*>(redisCommand(c, cmd.c_str()));
      if (!reply || reply->type == REDIS_REPLY_ERROR) {
        failure = "Redis ne répond pas à " + endpoint.url + " : " +
                  (reply ? std::string(reply->str, reply->len) : std::string(c->errstr)) + ".";
        if (reply) freeReplyObject(reply);
        break;
      }
      freeReplyObject(reply);
    }
  }
  redisFree(c);
  return failure;
}

// hiredis' event hooks on an Asio descriptor that does not own the socket (hiredis closes it).
struct RedisLink::Events {
  // fd wraps hiredis' socket; cleanup releases it so that Asio never closes the socket itself.
  Events(const asio::any_io_executor& ex, redisAsyncContext* context)
      : ac(context), fd(ex, context->c.fd) {}

  static Events* of(void* data) { return static_cast<Events*>(data); }

  void arm(bool forRead) {
    // At most one wait per direction is pending at a time; the armed flags prevent a second one.
    bool& armed = forRead ? readArmed : writeArmed;
    if (armed || !ac) return;
    armed = true;
    fd.async_wait(forRead ? asio::posix::descriptor_base::wait_read
                          : asio::posix::descriptor_base::wait_write,
                  [self = self, forRead](boost::system::error_code ec) {
                    (forRead ? self->readArmed : self->writeArmed) = false;
                    // A cancelled wait, a freed context or a direction hiredis no longer wants
                    // ends the chain of waits.
                    if (ec || !self->ac || !(forRead ? self->reading : self->writing)) return;
                    if (forRead)
                      redisAsyncHandleRead(self->ac);
                    else
                      redisAsyncHandleWrite(self->ac);
                    // The context may be gone now (cleanup cleared `ac`).
                    if (self->ac && (forRead ? self->reading : self->writing)) self->arm(forRead);
                  });
  }

  static void addRead(void* d) {
    of(d)->reading = true;
    of(d)->arm(true);
  }
  static void delRead(void* d) { of(d)->reading = false; }
  static void addWrite(void* d) {
    of(d)->writing = true;
    of(d)->arm(false);
  }
  static void delWrite(void* d) { of(d)->writing = false; }
  // hiredis calls this as it frees the context. Once self is dropped, Events dies when no wait
  // handler holds it any more.
  static void cleanup(void* d) {
    Events* e = of(d);
    e->ac = nullptr;
    e->reading = e->writing = false;
    e->fd.release();  // cancels the waits; hiredis closes the socket
    // Moving empties self, and `keep` releases the last owned reference at scope end, after the
    // fields above are reset.
    auto keep = std::move(e->self);
  }

  redisAsyncContext* ac;
  asio::posix::stream_descriptor fd;
  bool reading = false, writing = false, readArmed = false, writeArmed = false;
  std::shared_ptr<Events> self;
};

RedisLink::RedisLink(asio::any_io_executor executor, RedisEndpoint endpoint,
                     std::function<void(bool up)> onState)
    : executor_(std::move(executor)),
      endpoint_(std::move(endpoint)),
      onState_(std::move(onState)),
      retry_(executor_) {}

RedisLink::~RedisLink() {
  // stopping_ is set first so that callbacks run while the context is freed neither retry nor
  // report.
  stopping_ = true;
  retry_.cancel();
  if (ac_) redisAsyncFree(ac_);
}

void RedisLink::start() {
  // Does nothing while a context exists or once destruction has begun.
  if (ac_ || stopping_) return;
  redisAsyncContext* ac = redisAsyncConnect(endpoint_.host.c_str(), endpoint_.port);
  if (!ac) return retryLater();
  if (ac->err) {
    redisAsyncFree(ac);
    return retryLater();
  }
  auto events = std::make_shared<Events>(executor_, ac);
  // Events owns itself until cleanup, since hiredis keeps only a raw pointer to it in ev.data.
  events->self = events;
  // data points back at the link for the static callbacks.
  ac->data = this;
  ac->ev.data = events.get();
  ac->ev.addRead = &Events::addRead;
  ac->ev.delRead = &Events::delRead;
  ac->ev.addWrite = &Events::addWrite;
  ac->ev.delWrite = &Events::delWrite;
  ac->ev.cleanup = &Events::cleanup;
  ac_ = ac;
  redisAsyncSetDisconnectCallback(ac, &RedisLink::disconnected);
  redisAsyncSetConnectCallback(ac, &RedisLink::connected);
  // Queued first, so every later command runs in the right database.
  send({"SELECT", std::to_string(endpoint_.db)}, nullptr, nullptr);
}

void RedisLink::connected(const redisAsyncContext* ac, int status) {
  auto* link = static_cast<RedisLink*>(ac->data);
  // A failed connection attempt never reports up and only schedules a retry.
  if (status != REDIS_OK) {
    link->ac_ = nullptr;  // hiredis frees the context after this
    if (!link->stopping_) link->retryLater();
    return;
  }
  link->up_ = true;
  if (!link->stopping_) link->onState_(true);
}

void RedisLink::disconnected(const redisAsyncContext* ac, int) {
  static_cast<RedisLink*>(ac->data)->lost();
}

void RedisLink::lost() {
  // hiredis frees the context after this callback, so the pointer is dropped first.
  ac_ = nullptr;
  const bool was = up_;
  up_ = false;
  if (stopping_) return;
  // Reports down only when the link had been up; a failed attempt stays silent.
  if (was) onState_(false);
  retryLater();
}

void RedisLink::retryLater() {
  retry_.expires_after(300ms);
  // A cancelled wait carries an error and does not restart.
  retry_.async_wait([this](boost::system::error_code ec) {
    if (!ec) start();
  });
}

bool RedisLink::send(const std::vector<std::string>& args,
                     void (*fn)(redisAsyncContext*, void*, void*), void* data) {
  std::vector<size_t> lens;
  const auto argv = argvOf(args, lens);
  auto argvData = const_cast<const char**>(argv.data());  // hiredis 0.14's signature
  // hiredis queues commands in order, so a command sent before the connection completes still goes
  // out after SELECT.
  return redisAsyncCommandArgv(ac_, fn, data, static_cast<int>(argv.size()), argvData,
                               lens.data()) == REDIS_OK;
}

void RedisLink::replied(redisAsyncContext* ac, void* reply, void* data) {
  // The unique_ptr takes back the Callback allocated in command and deletes it on every path,
  // including while stopping.
  std::unique_ptr<Callback> callback(static_cast<Callback*>(data));
  if (static_cast<RedisLink*>(ac->data)->stopping_) return;
  (*callback)(static_cast<const redisReply*>(reply));
}

void RedisLink::command(const std::vector<std::string>& args, Callback callback) {
  if (!ac_ || !up_) {
    // Posting, rather than calling at once, keeps the callback from running inside the caller of
    // command.
    asio::post(executor_, [cb = std::move(callback)] { cb(nullptr); });
    return;
  }
  auto* data = new Callback(std::move(callback));
  // A failed send leaves hiredis holding no pointer, so ownership comes back here and the callback
  // gets null.
  if (!send(args, &RedisLink::replied, data)) {
    std::unique_ptr<Callback> owned(data);
    asio::post(executor_, [cb = std::move(*owned)] { cb(nullptr); });
  }
}

void RedisLink::pushed(redisAsyncContext* ac, void* r, void*) {
  auto* link = static_cast<RedisLink*>(ac->data);
  const auto* reply = static_cast<const redisReply*>(r);
  // A pub/sub push is an array of kind, channel, and then a payload or a count.
  if (link->stopping_ || !reply || reply->type != REDIS_REPLY_ARRAY || reply->elements < 3 ||
      !link->onMessage_)
    return;
  // Elements that are not strings read as empty.
  const auto text = [&](std::size_t i) {
    const auto* e = reply->element[i];
    return e->type == REDIS_REPLY_STRING ? std::string(e->str, e->len) : std::string();
  };
  const std::string kind = text(0);
  // Any other kind, such as an unsubscribe confirmation, is ignored.
  if (kind == "message")
    link->onMessage_(text(1), text(2), false);
  else if (kind == "subscribe")
    link->onMessage_(text(1), {}, true);
}

void RedisLink::subscribe(const std::string& channel) {
  // While the link is down nothing is sent and the channel is not remembered.
  if (ac_ && up_) send({"SUBSCRIBE", channel}, &RedisLink::pushed, nullptr);
}

void RedisLink::unsubscribe(const std::string& channel) {
  if (ac_ && up_) send({"UNSUBSCRIBE", channel}, &RedisLink::pushed, nullptr);
}

}  // namespace pf::server
