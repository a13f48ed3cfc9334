/*
 * Serves one client of the room service over WebSocket. start answers the handshake, then read and
 * onRead loop over pieces of at most frameBytes, and onMessage applies the rate limit and the size
 * and text checks before passing the parsed message to hub_.handle. Outgoing frames pass through
 * queue_ one write at a time, close puts a close frame after the queued text, and drop shuts the
 * socket. Every async handler holds shared_from_this, keeping the object alive while an operation
 * is pending, and end tells the hub once when the handshake or a read fails.
 */
#include "rooms/room_socket.h"

#include <algorithm>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "rooms/client_message.h"
#include "rooms/room_service.h"

namespace pf::server {

namespace beast = boost::beast;
namespace websocket = beast::websocket;

RoomSocket::RoomSocket(boost::asio::ip::tcp::socket socket, RoomService& hub,
                       std::shared_ptr<void> place)
    : ws_(std::move(socket)),
      hub_(hub),
      limiter_(hub.settings().burst, hub.settings().perSecond),
      place_(std::move(place)) {
  beast::error_code ec;
  const auto remote = beast::get_lowest_layer(ws_).socket().remote_endpoint(ec);
  // When the endpoint cannot be read, address_ stays empty.
  if (ec) return;
  auto address = remote.address();
  // One IPv6 client commonly holds a whole /64: it counts as one address.
  if (address.is_v6() && !address.to_v6().is_v4_mapped()) {
    auto bytes = address.to_v6().to_bytes();
    // Keeps the first 8 bytes, the /64 prefix, and zeroes the rest; v4-mapped addresses are
    // skipped so IPv4 clients keep their full address.
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    address = boost::asio::ip::address_v6(bytes);
  }
  address_ = address.to_string();
}

void RoomSocket::start(Request request) {
  // Pings an idle connection and drops it when nothing answers (a peer gone without closing).
  ws_.set_option(
      websocket::stream_base::timeout{std::chrono::seconds(30), std::chrono::seconds(60), true});
  // A whole message above drainBytes fails the read, which ends the connection.
  ws_.read_message_max(hub_.settings().drainBytes);
  // The websocket timeouts above take over from the TCP stream's own.
  beast::get_lowest_layer(ws_).expires_never();
  ws_.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
    if (ec) return self->end();
    self->ws_.text(true);
    self->read();
  });
}

void RoomSocket::read() {
  // At most frameBytes per call, so a large message arrives in pieces and onRead checks the size
  // after each.
  ws_.async_read_some(
      in_, hub_.settings().frameBytes,
      [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
}

void RoomSocket::onRead(beast::error_code ec) {
  if (ec) return end();
  // Past the cap the rest of the message is read and thrown away.
  if (oversized_ || in_.size() > hub_.settings().frameBytes) {
    oversized_ = true;
    in_.clear();
  }
  if (ws_.is_message_done()) {
    const bool oversized = std::exchange(oversized_, false);
    onMessage(oversized, ws_.got_text());
    in_.clear();
  }
  // Reading continues after every message; the loop stops only on a read error, which also follows
  // drop closing the socket.
  read();
}

void RoomSocket::onMessage(bool oversized, bool text) {
  if (closing_) return;
  // Only the first refusal in a row sends a warning; with the defaults (burst 20, 10 per second),
  // 30 refusals in a row close with 1008.
  if (!limiter_.take(std::chrono::steady_clock::now())) {
    if (++strikes_ == 1)
      send(errorFrame("Trop de messages : ralentis (" +
                      std::to_string(static_cast<int>(hub_.settings().perSecond)) +
                      " par seconde au plus)."));
    if (strikes_ >= hub_.settings().floodStrikes) close(kClosePolicy, "trop de messages");
    return;
  }
  strikes_ = 0;
  if (oversized)
    return send(errorFrame("Message trop volumineux (" +
                           std::to_string(hub_.settings().frameBytes / 1024) +
                           " Kio au maximum)."));
  if (!text) return send(errorFrame("Message texte attendu (un objet JSON)."));
  try {
    // A MessageError's text goes back to the client; any other exception gets a generic error.
    hub_.handle(shared_from_this(), readClientMessage(beast::buffers_to_string(in_.data())));
  } catch (const MessageError& e) {
    send(errorFrame(e.what()));
  } catch (const std::exception&) {
    send(errorFrame("Erreur interne du serveur."));
  }
}

void RoomSocket::send(std::shared_ptr<const std::string> text) {
  if (closing_ || ended_) return;
  // Counts bytes still queued, including the frame being written; over queueBytes the connection
  // is dropped instead.
  queuedBytes_ += text->size();
  // A client that stopped reading: its states pile up, so it is let go.
  if (queuedBytes_ > hub_.settings().queueBytes) return drop();
  queue_.push_back({std::move(text), std::nullopt});
  writeNext();
}

void RoomSocket::close(std::uint16_t code, std::string_view reason) {
  if (closing_ || ended_) return;
  closing_ = true;
  websocket::close_reason why(code);
  // A close frame carries at most 125 bytes of payload, two of them the code.
  why.reason.assign(reason.data(), std::min<std::size_t>(reason.size(), 120));
  queue_.push_back({nullptr, why});
  writeNext();
}

void RoomSocket::writeNext() {
  // Beast allows one outstanding write, so later frames wait in queue_.
  if (writing_ || queue_.empty()) return;
  writing_ = true;
  auto done = [self = shared_from_this()](beast::error_code ec, auto&&...) {
    self->writing_ = false;
    const auto& sent = self->queue_.front();
    // min keeps the count from wrapping below zero.
    if (sent.text) self->queuedBytes_ -= std::min(self->queuedBytes_, sent.text->size());
    const bool wasClose = sent.close.has_value();
    self->queue_.pop_front();
    if (ec) return self->drop();
    // Nothing is written after the close frame.
    if (!wasClose) self->writeNext();
  };
  auto& next = queue_.front();
  if (next.close)
    ws_.async_close(*next.close, [done](beast::error_code ec) mutable { done(ec); });
  else
    ws_.async_write(boost::asio::buffer(*next.text), done);
}

void RoomSocket::drop() {
  // closing_ makes later send and close calls no-ops; closing the socket fails the pending read,
  // so onRead calls end.
  closing_ = true;
  // The frame being written stays until its write completes.
  queue_.erase(writing_ ? queue_.begin() + 1 : queue_.begin(), queue_.end());
  beast::error_code ignored;
  beast::get_lowest_layer(ws_).socket().close(ignored);
}

void RoomSocket::end() {
  // Lets the hub hear of this connection only once, whichever failure comes first.
  if (ended_) return;
  ended_ = true;
  hub_.leave(this);
}

}  // namespace pf::server
