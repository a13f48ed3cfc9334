/*
 * Accepts TCP connections on a strand and hands each one to a new HttpSession once the
 * ConnectionTable admits it by peer address. accept and onAccept form a loop that re-arms after
 * every outcome except cancellation or a closed acceptor. When descriptors run out, the idlest
 * connection is evicted, or pause_ delays the next accept. A refused peer gets a fixed 503 written
 * without waiting.
 */
#include "net/listener.h"

#include <boost/asio/socket_base.hpp>
#include <boost/asio/strand.hpp>
#include <string>

namespace pf::server {

namespace asio = boost::asio;

namespace {

constexpr auto kPauseWhenOutOfDescriptors = std::chrono::milliseconds(100);

// These errors mean the process is short of resources, not that one connection went wrong.
bool outOfDescriptors(const boost::system::error_code& ec) {
  return ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space ||
         ec == asio::error::no_memory || ec == boost::system::errc::too_many_files_open_in_system;
}

// Best effort on a socket that gets no session: a short reply, then the connection is closed.
void refuse(asio::ip::tcp::socket& socket) {
  // Built once; Content-Length uses size(), which counts the UTF-8 body in bytes.
  static const std::string kReply = [] {
    const std::string body =
        "{\"error\":\"Serveur saturé : trop de connexions ouvertes. Réessaie dans un instant.\"}";
    return "HTTP/1.1 503 Service Unavailable\r\n"
           "Content-Type: application/json; charset=utf-8\r\n"
           "Retry-After: 1\r\nConnection: close\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
  }();
  boost::system::error_code ignored;
  // Non-blocking, so a full send buffer drops the reply instead of stalling the accept loop.
  socket.non_blocking(true, ignored);
  socket.send(asio::buffer(kReply), 0, ignored);
  socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  socket.close(ignored);
}

}  // namespace

Listener::Listener(asio::io_context& io, const asio::ip::tcp::endpoint& endpoint,
                   const Router& router, SessionLimits limits, ConnectionCaps caps)
    : acceptor_(asio::make_strand(io)),
      pause_(acceptor_.get_executor()),
      router_(router),
      limits_(limits),
      table_(std::make_shared<ConnectionTable>(caps)) {
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(asio::socket_base::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(asio::socket_base::max_listen_connections);
  // When the endpoint names port 0, this records the port the system chose.
  port_ = acceptor_.local_endpoint().port();
}

void Listener::start() {
  accept();
}

void Listener::stop() {
  boost::system::error_code ignored;
  acceptor_.close(ignored);
  // Cancelling pause_ stops a pending retry; its handler then receives an error and does not
  // accept.
  pause_.cancel();
}

void Listener::accept() {
  acceptor_.async_accept(
      [self = shared_from_this()](boost::system::error_code ec, asio::ip::tcp::socket socket) {
        self->onAccept(ec, std::move(socket));
      });
}

void Listener::onAccept(boost::system::error_code ec, asio::ip::tcp::socket socket) {
  // stop() closes the acceptor, which aborts the pending accept; the loop ends here.
  if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;
  if (outOfDescriptors(ec)) {
    // Closing an idle connection frees a descriptor for the one waiting; with none to close,
    // trying again at once would only spin.
    if (table_->evictIdlest()) return accept();
    pause_.expires_after(kPauseWhenOutOfDescriptors);
    pause_.async_wait([self = shared_from_this()](boost::system::error_code e) {
      if (!e && self->acceptor_.is_open()) self->accept();
    });
    return;
  }
  // Any other accept error loses only that one connection, and accepting goes on.
  if (!ec) serve(std::move(socket));
  accept();
}

void Listener::serve(asio::ip::tcp::socket socket) {
  boost::system::error_code ec;
  const auto peer = socket.remote_endpoint(ec);
  if (ec) return;  // already gone
  // A null seat means the caps refuse this peer.
  auto seat = table_->admit(peer.address().to_string());
  if (!seat) return refuse(socket);
  // no_delay sends small replies at once; a failure to set it is ignored.
  socket.set_option(asio::ip::tcp::no_delay(true), ec);
  std::make_shared<HttpSession>(std::move(socket), router_, limits_, std::move(seat))->start();
}

}  // namespace pf::server
