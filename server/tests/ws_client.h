// A WebSocket client over loopback for the rooms' tests: sends JSON or raw frames and waits
// for what the server sends back, with a time limit so a missing message fails the test
// instead of hanging it.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace pf::server::test {

class WsClient {
 public:
  // Connects to ws://127.0.0.1:port/ws from the loopback address `from` (any of 127.0.0.0/8, so
  // a test can play several client addresses); throws on failure.
  explicit WsClient(unsigned short port, const std::string& from = "127.0.0.1");
  ~WsClient();

  void send(const nlohmann::json& message);
  void sendText(const std::string& text);
  void sendBinary(const std::string& bytes);

  // The next message, or nothing when none came in time or the connection closed.
  std::optional<nlohmann::json> next(std::chrono::milliseconds wait = std::chrono::seconds(5));
  // The next message of that type, skipping others; throws std::runtime_error when none comes.
  nlohmann::json expect(const std::string& type,
                        std::chrono::milliseconds wait = std::chrono::seconds(5));
  // The close code once the server closed the connection, waiting up to `wait`.
  std::optional<int> closeCode(std::chrono::milliseconds wait = std::chrono::seconds(5));
  bool open() const { return !closed_; }

 private:
  void readLoop();
  void runUntil(const std::function<bool()>& done, std::chrono::milliseconds wait);

  boost::asio::io_context io_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::beast::flat_buffer buffer_;
  std::deque<nlohmann::json> inbox_;
  bool closed_ = false;
  std::optional<int> closeCode_;
};

// The identity fields every create/join carries, for a session id.
nlohmann::json identity(const std::string& sessionId, const std::string& name);

}  // namespace pf::server::test
