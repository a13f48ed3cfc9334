// A small HTTP/1.1 server on the loopback interface for the fakes of outside services: one
// thread per connection, one request per connection. A reply may be delayed or never come
// (until the server stops), to stand for a slow or hanging service.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pf::server::test {

struct FakeRequest {
  std::string method, target, body;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string header(const std::string& lowerName) const;
};

struct FakeResponse {
  int status = 200;
  std::string body;
  std::string contentType = "application/json; charset=utf-8";
  std::chrono::milliseconds delay{0};
  bool hang = false;  // never answer
  // Sends the announced length but only this many bytes of the body, then closes, or with
  // `hangAfterCut` stays silent on the open connection until the server stops.
  std::optional<std::size_t> cutAt = std::nullopt;
  bool hangAfterCut = false;
};

class LoopbackServer {
 public:
  using Handler = std::function<FakeResponse(const FakeRequest&)>;
  // Port 0 picks a free one. Throws std::runtime_error when it cannot listen.
  explicit LoopbackServer(Handler handler, unsigned short port = 0);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  unsigned short port() const { return port_; }
  std::string base() const;  // "http://127.0.0.1:{port}"
  void stop();

 private:
  void acceptLoop();
  void serve(int fd);
  bool waitStop(std::chrono::milliseconds d);

  Handler handler_;
  int listenFd_ = -1;
  unsigned short port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable stopped_;
  std::vector<int> clients_;
  std::vector<std::thread> threads_;
  std::thread acceptThread_;
};

}  // namespace pf::server::test
