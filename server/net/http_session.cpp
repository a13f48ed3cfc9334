/*
 * Drives one accepted connection through a chain of asynchronous steps: readHeader, onHeader, an
 * optional 100 Continue, readBody, onBody, dispatch, send and onWrite. When the connection is
 * kept, onWrite goes back to readHeader. Each queued Asio handler captures shared_from_this, so
 * the session lives as long as one of its operations is pending. While a handler holds an Exchange
 * in pending_, watchHangUp waits for the socket to become readable to detect a client that closed;
 * send cancels that wait. The seat marks the connection idle between requests, and eviction
 * through the seat closes the socket.
 */
#include "net/http_session.h"

#include <sys/socket.h>

#include <boost/asio/write.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <cerrno>

#include "net/cors.h"
#include "net/exchange.h"
#include "net/url_path.h"

namespace pf::server {

namespace beast = boost::beast;
namespace asio = boost::asio;

HttpSession::HttpSession(asio::ip::tcp::socket socket, const Router& router, SessionLimits limits,
                         std::unique_ptr<ConnectionTable::Seat> seat)
    : stream_(std::move(socket)), router_(router), limits_(limits), seat_(std::move(seat)) {}

void HttpSession::start() {
  // The eviction callback holds only a weak pointer, so the seat does not keep the session alive;
  // a session that is already gone is skipped.
  if (seat_)
    seat_->onEvict([weak = weak_from_this()] {
      if (const auto self = weak.lock()) self->close();
    });
  readHeader();
}

void HttpSession::setIdle(bool idle) {
  if (seat_) seat_->setIdle(idle);
}

void HttpSession::readHeader() {
  setIdle(true);
  // A new parser for each request, with the body limit set before any byte of the body is read.
  parser_.emplace();
  parser_->body_limit(limits_.bodyBytes);
  // The idle limit covers the wait for the next request; readBody switches to the io limit.
  stream_.expires_after(limits_.idle);
  http::async_read_header(
      stream_, buffer_, *parser_,
      [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHeader(ec); });
}

void HttpSession::onHeader(beast::error_code ec) {
  setIdle(false);
  // These codes mean the peer left or time ran out, so no reply is written.
  if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
      ec == asio::error::operation_aborted || ec == asio::error::connection_reset)
    return close();
  if (ec == http::error::header_limit)
    return sendAndClose(
        errorResponse(http::status::request_header_fields_too_large, "En-têtes trop volumineux."));
  // A body that is over the limit can already be reported at this stage; it is answered the same
  // way as in readBody, with 413.
  if (ec == http::error::body_limit) return onBody(ec);
  if (ec) return sendAndClose(errorResponse(http::status::bad_request, "Requête HTTP illisible."));

  auto& req = parser_->get();
  // is_done is already true for a request without a body, so no interim reply is sent in that
  // case.
  if (beast::iequals(req[http::field::expect], "100-continue") && !parser_->is_done()) {
    // Some clients wait for this before sending a large body.
    interim_ = std::make_shared<std::string>("HTTP/1.1 100 Continue\r\n\r\n");
    stream_.expires_after(limits_.io);
    asio::async_write(stream_, asio::buffer(*interim_),
                      [self = shared_from_this()](beast::error_code e, std::size_t) {
                        if (e) return self->close();
                        self->readBody();
                      });
    return;
  }
  readBody();
}

void HttpSession::readBody() {
  stream_.expires_after(limits_.io);
  http::async_read(
      stream_, buffer_, *parser_,
      [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onBody(ec); });
}

void HttpSession::onBody(beast::error_code ec) {
  if (ec == http::error::body_limit)
    return sendAndClose(errorResponse(http::status::payload_too_large,
                                      "Requête trop volumineuse (" +
                                          std::to_string(limits_.bodyBytes / 1024) +
                                          " Kio au maximum)."));
  if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
      ec == asio::error::operation_aborted || ec == asio::error::connection_reset)
    return close();
  if (ec) return sendAndClose(errorResponse(http::status::bad_request, "Requête HTTP illisible."));
  dispatch();
}

void HttpSession::dispatch() {
  // release moves the request out of the parser; the next readHeader emplaces a fresh one.
  Request req = parser_->release();
  const auto target = req.target();
  const auto path = splitTarget({target.data(), target.size()}).path;
  // These flags are saved for send, which runs after req has moved into the Exchange.
  api_ = isApiPath(path);
  head_ = req.method() == http::verb::head;
  keepAlive_ = req.keep_alive();
  version_ = req.version();
  // No deadline applies while the handler works; watchHangUp notices a departed client instead.
  stream_.expires_never();

  // A CORS preflight on an API path is answered without routing.
  if (api_ && req.method() == http::verb::options) return send(preflightResponse(req));
  if (req.find(http::field::upgrade) != req.end()) {
    // An upgrade request with no upgrade route falls through to normal routing.
    if (const auto* upgrade = router_.findUpgrade(path)) {
      // The connection leaves HTTP: its new owner gets the socket, what was read ahead and the
      // connection's place, which stays counted (as busy) until the new owner lets it go.
      (*upgrade)(stream_.release_socket(), std::move(req), std::move(buffer_),
                 std::shared_ptr<ConnectionTable::Seat>(std::move(seat_)));
      return;
    }
  }

  const auto match = router_.find(req.method(), path);
  const Handler* handler = match.handler;
  // API paths get precise errors: 405 with an Allow header when the path exists under other
  // methods, otherwise 404. Non-API paths go to the fallback handler instead.
  if (!handler && api_) {
    if (!match.allowed.empty()) {
      auto res = errorResponse(http::status::method_not_allowed,
                               "Méthode " + std::string(req.method_string()) +
                                   " non autorisée sur " + std::string(path) + ".",
                               version_);
      std::string allow;
      // Example: allowed GET and POST give "GET, POST".
      for (auto m : match.allowed) allow += (allow.empty() ? "" : ", ") + std::string(to_string(m));
      res.set(http::field::allow, allow);
      return send(std::move(res));
    }
    return send(errorResponse(http::status::not_found,
                              "Chemin inconnu : " + std::string(path) + ".", version_));
  }
  if (!handler) handler = router_.fallback();
  if (!handler) return send(errorResponse(http::status::not_found, "Introuvable.", version_));

  auto self = shared_from_this();
  // The Exchange gets the stream's executor and a reply callback that keeps the session alive
  // until the handler answers.
  pending_ = std::make_shared<Exchange>(std::move(req), stream_.get_executor(),
                                        [self](Response res) { self->send(std::move(res)); });
  auto exchange = pending_;
  try {
    (*handler)(exchange);
  } catch (const std::exception&) {
    exchange->replyError(http::status::internal_server_error, "Erreur interne du serveur.");
  }
  // A handler that replied synchronously has already gone through send, which cleared pending_;
  // only an exchange that is still open needs the watch.
  if (pending_ && !exchange->replied()) watchHangUp();
}

void HttpSession::watchHangUp() {
  stream_.socket().async_wait(
      asio::ip::tcp::socket::wait_read,
      [self = shared_from_this()](beast::error_code ec) { self->onReadable(ec); });
}

void HttpSession::onReadable(beast::error_code ec) {
  // operation_aborted comes from send cancelling the socket. A reply that is already given also
  // ends the watch.
  if (ec == asio::error::operation_aborted || !pending_ || pending_->replied()) return;
  if (!ec) {
    char byte;
    // Peeking tells pending data apart from end of stream without consuming bytes the next read
    // needs: 0 means the peer closed, and more than 0 means a pipelined request.
    const auto n = ::recv(stream_.socket().native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) return;  // the next request already arrives: it is read after this reply
    // A wakeup with nothing to read re-arms the watch; any other error falls through and the
    // exchange is abandoned.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return watchHangUp();
  }
  // The client closed the connection: nobody will read the reply.
  auto exchange = std::move(pending_);
  exchange->abandon();
  close();
}

void HttpSession::send(Response res) {
  // Clearing pending_ first makes the onReadable triggered by the cancel below return at once.
  pending_.reset();
  beast::error_code ignored;
  stream_.socket().cancel(ignored);  // ends the hang-up watch
  // A closed socket means close() has already run, so the reply is dropped.
  if (!stream_.socket().is_open()) return;
  if (api_) addCorsHeaders(res);
  res.version(version_);
  res.keep_alive(keepAlive_);
  // A HEAD reply keeps the Content-Length of the full body but sends no body.
  if (head_) {
    const auto size = res.body().size();
    res.body().clear();
    res.content_length(size);
  } else {
    res.prepare_payload();
  }
  // Read here, before the response moves into outgoing_.
  const bool closeAfter = !res.keep_alive();
  // Held in a member so that it outlives the async_write.
  outgoing_ = std::make_shared<Response>(std::move(res));
  stream_.expires_after(limits_.io);
  http::async_write(stream_, *outgoing_,
                    [self = shared_from_this(), closeAfter](beast::error_code ec, std::size_t) {
                      self->onWrite(closeAfter, ec);
                    });
}

void HttpSession::sendAndClose(Response res) {
  keepAlive_ = false;
  // The flags may still hold values from a previous request. Setting api_ adds the CORS headers,
  // and clearing head_ keeps the error body.
  api_ = true;
  head_ = false;
  send(std::move(res));
}

void HttpSession::onWrite(bool closeAfter, beast::error_code ec) {
  outgoing_.reset();
  // Otherwise the loop reads the next request on the same connection.
  if (ec || closeAfter) return close();
  readHeader();
}

void HttpSession::close() {
  // Errors are ignored because the socket may already be closed, for example by eviction or by an
  // earlier close().
  beast::error_code ignored;
  stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
  stream_.socket().close(ignored);
}

}  // namespace pf::server
