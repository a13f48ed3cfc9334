/*
 * Serves canned HTTPS answers on a loopback port from one background thread, for tests of a
 * download client. serve registers a Route for an exact request path. run accepts one connection
 * at a time, and answer performs the TLS handshake, reads the request line, records the path and
 * replies according to the route's status, headers and body mode. routes_, requested_, current_
 * and stopping_ are shared with the test thread under mutex_, and requestRead_ lets
 * waitForRequests block until enough paths have been read. cutCurrent and the destructor shut down
 * the socket being answered, so that a blocked answer returns.
 */
#include "https_test_server.h"

#include <sys/socket.h>

#include <sstream>

namespace pawnforge::test {

namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;
using asio::ip::tcp;

namespace {

// Reason phrase for the status line; statuses not listed here get a generic phrase.
std::string reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    default:
      return "Status";
  }
}

// lengthHeader comes ready-made with its CRLF, or is empty. Connection: close tells the client
// that each connection carries a single answer, which matches run's loop.
std::string head(const Route& route, const std::string& lengthHeader) {
  std::ostringstream out;
  out << "HTTP/1.1 " << route.status << ' ' << reason(route.status) << "\r\n"
      << "Connection: close\r\n"
      << lengthHeader;
  for (const auto& [name, value] : route.headers) out << name << ": " << value << "\r\n";
  out << "\r\n";
  return out.str();
}

}  // namespace

Route reply(int status, std::string body, Route::Body mode) {
  Route route;
  route.status = status;
  route.body = std::move(body);
  route.mode = mode;
  return route;
}

// A 302 with no body, whose Location header sends the client on to location.
Route redirectTo(const std::string& location) {
  Route route;
  route.status = 302;
  route.headers = {{"Location", location}};
  return route;
}

// Binding to port 0 lets the system pick a free port, which is then read back from the acceptor.
// The thread starts last, once the TLS context and port are ready.
HttpsTestServer::HttpsTestServer(const std::filesystem::path& certificate,
                                 const std::filesystem::path& key)
    : tls_(ssl::context::tls_server),
      acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
  tls_.use_certificate_chain_file(certificate.string());
  tls_.use_private_key_file(key.string(), ssl::context::pem);
  port_ = acceptor_.local_endpoint().port();
  thread_ = std::thread([this] { run(); });
}

// stopping_ is set before either shutdown, so when accept fails or the answer ends, run sees the
// flag and returns instead of waiting for another connection. Shutting down the current connection
// frees a Hang route, and shutting down the listening socket frees accept.
HttpsTestServer::~HttpsTestServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    if (current_ >= 0) ::shutdown(current_, SHUT_RDWR);
  }
  ::shutdown(acceptor_.native_handle(), SHUT_RDWR);  // wakes the blocking accept
  thread_.join();
}

// May be called while the server runs; answer reads routes_ under the same mutex.
void HttpsTestServer::serve(const std::string& path, Route route) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(route);
}

std::string HttpsTestServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> HttpsTestServer::requested() const {
  std::lock_guard lock(mutex_);
  return requested_;
}

// The predicate is checked first, so a count that has already been reached returns true at once.
bool HttpsTestServer::waitForRequests(std::size_t count, std::chrono::seconds limit) {
  std::unique_lock lock(mutex_);
  return requestRead_.wait_for(lock, limit, [&] { return requested_.size() >= count; });
}

// shutdown rather than close leaves the descriptor owned by the socket in answer. Its pending read
// or write then fails, which ends that answer.
void HttpsTestServer::cutCurrent() {
  std::lock_guard lock(mutex_);
  if (current_ >= 0) ::shutdown(current_, SHUT_RDWR);
}

void HttpsTestServer::run() {
  for (;;) {
    boost::system::error_code ec;
    tcp::socket socket(io_);
    // A blocking accept; an error while the server is not stopping just loops back to accept
    // again.
    acceptor_.accept(socket, ec);
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      if (ec) continue;
      // Recorded so that cutCurrent and the destructor can reach the socket after it is moved into
      // answer.
      current_ = socket.native_handle();
    }
    try {
      answer(std::move(socket));
    } catch (const std::exception&) {
      // A client that gives up mid-answer is part of what the tests do.
    }
    std::lock_guard lock(mutex_);
    // Cleared once answer has returned, so later cuts do nothing until the next connection
    // arrives.
    current_ = -1;
  }
}

void HttpsTestServer::answer(tcp::socket socket) {
  ssl::stream<tcp::socket> stream(std::move(socket), tls_);
  stream.handshake(ssl::stream_base::server);
  asio::streambuf buffer;
  // Only the headers are read and any request body is ignored. Only method and path are parsed
  // from the request line, so a path must equal a served path exactly, query included.
  asio::read_until(stream, buffer, "\r\n\r\n");
  std::istream request(&buffer);
  std::string method, path;
  request >> method >> path;

  Route route;
  {
    std::lock_guard lock(mutex_);
    // The path is recorded and waiters are woken before the route is chosen, so even a Hang route
    // or an unknown path counts as read.
    requested_.push_back(path);
    requestRead_.notify_all();
    // The route is copied under the lock so that serve can change routes_ during the answer. An
    // unknown path gets a 404 with an empty body.
    const auto found = routes_.find(path);
    if (found == routes_.end())
      route.status = 404;
    else
      route = found->second;
  }
  boost::system::error_code ec;
  switch (route.mode) {
    case Route::Body::Hang: {
      char byte;
      // The client sends nothing more, so this returns only when the client closes or the socket
      // is shut down. The resulting error is absorbed in ec.
      asio::read(stream, asio::buffer(&byte, 1), ec);  // until the client gives up
      return;
    }
    case Route::Body::Truncated: {
      const std::string length = "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
      asio::write(stream, asio::buffer(head(route, length)));
      // For a 10-byte body, the header promises 10 bytes and only 5 are sent.
      asio::write(stream, asio::buffer(route.body.data(), route.body.size() / 2));
      stream.lowest_layer().close();  // no TLS close: the connection is simply cut
      return;
    }
    case Route::Body::Chunked: {
      asio::write(stream, asio::buffer(head(route, "Transfer-Encoding: chunked\r\n")));
      // Bodies go out in 64 KiB chunks with hex sizes. A 150000-byte body gives chunks of 10000,
      // 10000 and 49f0, then the zero-size chunk ends the body; an empty body sends only that
      // final chunk.
      const std::size_t step = 64 * 1024;
      for (std::size_t at = 0; at < route.body.size(); at += step) {
        const std::size_t n = std::min(step, route.body.size() - at);
        std::ostringstream size;
        size << std::hex << n << "\r\n";
        asio::write(stream, asio::buffer(size.str()));
        asio::write(stream, asio::buffer(route.body.data() + at, n));
        asio::write(stream, asio::buffer("\r\n", 2));
      }
      asio::write(stream, asio::buffer("0\r\n\r\n", 5));
      break;
    }
    case Route::Body::Whole: {
      // 204 and 304 answers carry neither a length nor a body.
      const bool empty = route.status == 204 || route.status == 304;
      const std::string length =
          empty ? "" : "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
      asio::write(stream, asio::buffer(head(route, length)));
      if (!empty) asio::write(stream, asio::buffer(route.body));
      break;
    }
  }
  // Sends the TLS close. A failure here is ignored, since the answer has already gone out.
  stream.shutdown(ec);
}

}  // namespace pawnforge::test
