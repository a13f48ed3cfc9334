// One client connection: reads requests one after another (keep-alive), hands each to its
// handler and writes the reply. While a handler works (an engine search may take seconds) the
// connection watches for the client hanging up, so the work for it can be dropped.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <chrono>
#include <memory>
#include <optional>

#include "net/connection_table.h"
#include "net/http_types.h"
#include "net/router.h"

namespace pf::server {

struct SessionLimits {
  std::size_t bodyBytes = 256 * 1024;
  std::chrono::seconds idle{60};  // waiting for a request
  std::chrono::seconds io{30};    // reading one request, writing one reply
};

class Exchange;

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  // `seat` counts the connection among the open ones; it may close it while it waits for a
  // request.
  HttpSession(boost::asio::ip::tcp::socket socket, const Router& router, SessionLimits limits,
              std::unique_ptr<ConnectionTable::Seat> seat = nullptr);
  void start();

 private:
  void readHeader();
  void onHeader(boost::beast::error_code ec);
  void readBody();
  void onBody(boost::beast::error_code ec);
  void dispatch();
  void send(Response res);
  void sendAndClose(Response res);
  void onWrite(bool close, boost::beast::error_code ec);
  void watchHangUp();
  void onReadable(boost::beast::error_code ec);
  void setIdle(bool idle);
  void close();

  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  const Router& router_;
  SessionLimits limits_;
  std::shared_ptr<Exchange> pending_;
  std::shared_ptr<Response> outgoing_;
  std::shared_ptr<std::string> interim_;
  bool api_ = false;
  bool head_ = false;
  bool keepAlive_ = false;
  unsigned version_ = 11;
  std::unique_ptr<ConnectionTable::Seat> seat_;
};

}  // namespace pf::server
