/*
 * Drives a Beast WebSocket client on its own io_context, which makes progress only while a call on
 * this object pumps it, so nothing is received between calls. The constructor connects and
 * handshakes synchronously, then readLoop keeps one async_read pending, queueing each frame into
 * inbox_ until a read error sets closed_. next, expect and closeCode pump until their condition
 * holds or time runs out. The sends pump until their write handler has run.
 */
#include "ws_client.h"

#include <boost/asio/connect.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket.hpp>
#include <stdexcept>

namespace pf::server::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using nlohmann::json;

WsClient::WsClient(unsigned short port, const std::string& from) : ws_(io_) {
  auto& socket = beast::get_lowest_layer(ws_).socket();
  socket.open(asio::ip::tcp::v4());
  // Binding to `from` on port 0 before connecting fixes the source address the server sees, with
  // any free local port.
  socket.bind(asio::ip::tcp::endpoint(asio::ip::make_address(from), 0));
  beast::get_lowest_layer(ws_).connect(
      asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  ws_.handshake("127.0.0.1:" + std::to_string(port), "/ws");
  ws_.text(true);
  readLoop();
}

WsClient::~WsClient() {
  beast::error_code ignored;
  beast::get_lowest_layer(ws_).socket().close(ignored);
}

void WsClient::readLoop() {
  ws_.async_read(buffer_, [this](beast::error_code ec, std::size_t) {
    if (ec) {
      closed_ = true;
      // reason() holds the server's close code only after a close frame. Any other error leaves
      // closeCode_ empty.
      if (ec == websocket::error::closed) closeCode_ = ws_.reason().code;
      return;
    }
    const auto text = beast::buffers_to_string(buffer_.data());
    // Emptying the buffer keeps the next frame from being appended to this one.
    buffer_.consume(buffer_.size());
    // With exceptions turned off, text that is not JSON is queued as a discarded value instead of
    // throwing inside the handler.
    inbox_.push_back(json::parse(text, nullptr, false));
    readLoop();
  });
}

void WsClient::runUntil(const std::function<bool()>& done, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    // run_one_until runs at most one handler, so `done` is checked after each one. restart lets
    // the context run again after it ran out of work.
    io_.restart();
    io_.run_one_until(deadline);
  }
}

void WsClient::sendText(const std::string& text) {
  if (closed_) return;
  bool written = false;
  ws_.text(true);
  ws_.async_write(asio::buffer(text), [&](beast::error_code, std::size_t) { written = true; });
  runUntil([&] { return written; }, std::chrono::seconds(10));
}

void WsClient::sendBinary(const std::string& bytes) {
  if (closed_) return;
  bool written = false;
  ws_.binary(true);
  ws_.async_write(asio::buffer(bytes), [&](beast::error_code, std::size_t) { written = true; });
  runUntil([&] { return written; }, std::chrono::seconds(10));
  // Puts the stream back into text mode, so later writes go out as text frames.
  ws_.text(true);
}

void WsClient::send(const json& message) {
  sendText(message.dump());
}

std::optional<json> WsClient::next(std::chrono::milliseconds wait) {
  runUntil([&] { return !inbox_.empty() || closed_; }, wait);
  if (inbox_.empty()) return std::nullopt;
  auto m = std::move(inbox_.front());
  inbox_.pop_front();
  return m;
}

json WsClient::expect(const std::string& type, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Once the deadline has passed, a zero wait still hands back a message already queued, without
    // pumping.
    auto m = next(std::max(left, std::chrono::milliseconds(0)));
    if (!m) throw std::runtime_error("no \"" + type + "\" message" + (closed_ ? " (closed)" : ""));
    if (m->value("type", "") == type) return *m;
  }
}

std::optional<int> WsClient::closeCode(std::chrono::milliseconds wait) {
  runUntil([&] { return closed_; }, wait);
  return closeCode_;
}

json identity(const std::string& sessionId, const std::string& name) {
  return {{"sessionId", sessionId},
          {"clientId", "0123456789abcdef01234567"},
          {"appVersion", "0.5.1"},
          {"playerName", name},
          {"profile",
           {{"avatar", "knight"},
            {"color", "amber"},
            {"bio", ""},
            {"favoriteOpening", ""},
            {"stats", {{"games", 0}, {"wins", 0}, {"draws", 0}, {"losses", 0}}}}}};
}

}  // namespace pf::server::test
