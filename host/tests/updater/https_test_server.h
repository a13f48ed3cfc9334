#pragma once

// Before Asio: Boost 1.74's awaitable.hpp uses std::exchange without including <utility>.
#include <utility>
// clang-format off
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
// clang-format on
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pawnforge::test {

// What the server answers for one path.
struct Route {
  enum class Body {
    Whole,      // Content-Length and the whole body
    Chunked,    // no length given: the client cannot know the size in advance
    Truncated,  // announces the whole length, sends half, then drops the connection
    Hang,       // reads the request and never answers
  };
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  Body mode = Body::Whole;
};

Route reply(int status, std::string body = "", Route::Body mode = Route::Body::Whole);
Route redirectTo(const std::string& location);

// A loopback HTTPS server for the updater's tests, with a certificate from the test's own CA.
// Answers one connection at a time, which is all a client under test opens.
class HttpsTestServer {
 public:
  HttpsTestServer(const std::filesystem::path& certificate, const std::filesystem::path& key);
  ~HttpsTestServer();
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  void serve(const std::string& path, Route route);
  std::string url(const std::string& path) const;  // https://127.0.0.1:{port}{path}
  unsigned short port() const { return port_; }
  std::vector<std::string> requested() const;  // paths asked for, in order
  // Waits until `count` requests have been read (false after `limit`, a bound for a broken test).
  bool waitForRequests(std::size_t count, std::chrono::seconds limit = std::chrono::seconds(30));
  // Drops the connection being answered, as a network that goes away does.
  void cutCurrent();

 private:
  void run();
  void answer(boost::asio::ip::tcp::socket socket);

  boost::asio::io_context io_;
  boost::asio::ssl::context tls_;
  boost::asio::ip::tcp::acceptor acceptor_;
  unsigned short port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable requestRead_;
  std::map<std::string, Route> routes_;
  std::vector<std::string> requested_;
  int current_ = -1;  // the connection being answered, shut down when the server stops
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace pawnforge::test
