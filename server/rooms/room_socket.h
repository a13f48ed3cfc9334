// One WebSocket connection of the rooms: the handshake, frames read one message at a time (a
// message over the cap is drained and answered with an error, the connection stays usable),
// the rate limit, and a write queue so states go out in order without blocking anyone.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <deque>
#include <memory>
#include <optional>

#include "net/http_types.h"
#include "rooms/rate_limiter.h"
#include "rooms/room_peer.h"

namespace pf::server {

class RoomService;

class RoomSocket : public RoomPeer, public std::enable_shared_from_this<RoomSocket> {
 public:
  // `place` counts the connection among the server's open ones while the socket lives.
  RoomSocket(boost::asio::ip::tcp::socket socket, RoomService& hub,
             std::shared_ptr<void> place = {});
  // Answers the upgrade request, then reads.
  void start(Request request);

  void send(std::shared_ptr<const std::string> text) override;
  void close(std::uint16_t code, std::string_view reason) override;
  const std::string& address() const override { return address_; }

 private:
  struct Outgoing {
    std::shared_ptr<const std::string> text;
    std::optional<boost::beast::websocket::close_reason> close;
  };

  void read();
  void onRead(boost::beast::error_code ec);
  void onMessage(bool oversized, bool text);
  void writeNext();
  void drop();
  void end();

  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  RoomService& hub_;
  boost::beast::flat_buffer in_;
  bool oversized_ = false;
  RateLimiter limiter_;
  int strikes_ = 0;
  std::deque<Outgoing> queue_;
  std::size_t queuedBytes_ = 0;
  bool writing_ = false;
  bool closing_ = false;
  bool ended_ = false;
  std::shared_ptr<void> place_;
  std::string address_;
};

}  // namespace pf::server
