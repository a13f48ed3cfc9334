// One connection to Redis through hiredis, driven by the server's Asio loop: commands queue
// in order, a lost connection is retried every few hundred milliseconds, and the owner hears
// when the link goes up or down. A subscriber link hands every pub/sub message to one handler.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct redisAsyncContext;
struct redisReply;

namespace pf::server {

struct RedisEndpoint {
  std::string host;
  unsigned short port = 6379;
  int db = 0;
  std::string url;  // as given, for messages
};

// redis://host[:port][/db]; nothing when the text is not such an address.
std::optional<RedisEndpoint> parseRedisUrl(const std::string& url);

// Connects, selects the database and answers PING within `seconds`; the French reason when not.
std::optional<std::string> checkRedis(const RedisEndpoint& endpoint, int seconds = 2);

class RedisLink {
 public:
  // Runs with the reply, or with null when the link is down or was lost before the answer.
  using Callback = std::function<void(const redisReply*)>;
  // (channel, payload) of a message; (channel, "") with `subscribed` for a confirmation.
  using MessageHandler =
      std::function<void(const std::string& channel, const std::string& payload, bool subscribed)>;

  RedisLink(boost::asio::any_io_executor executor, RedisEndpoint endpoint,
            std::function<void(bool up)> onState);
  ~RedisLink();
  RedisLink(const RedisLink&) = delete;
  RedisLink& operator=(const RedisLink&) = delete;

  void start();
  bool up() const { return up_; }

  void command(const std::vector<std::string>& args, Callback callback);
  // Subscriber links only.
  void onMessage(MessageHandler handler) { onMessage_ = std::move(handler); }
  void subscribe(const std::string& channel);
  void unsubscribe(const std::string& channel);

 private:
  struct Events;
  static void connected(const redisAsyncContext* ac, int status);
  static void disconnected(const redisAsyncContext* ac, int status);
  static void replied(redisAsyncContext* ac, void* reply, void* data);
  static void pushed(redisAsyncContext* ac, void* reply, void* data);
  void lost();
  void retryLater();
  bool send(const std::vector<std::string>& args, void (*fn)(redisAsyncContext*, void*, void*),
            void* data);

  boost::asio::any_io_executor executor_;
  RedisEndpoint endpoint_;
  std::function<void(bool)> onState_;
  MessageHandler onMessage_;
  redisAsyncContext* ac_ = nullptr;
  bool up_ = false;
  bool stopping_ = false;
  boost::asio::steady_timer retry_;
};

}  // namespace pf::server
