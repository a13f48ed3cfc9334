// Accepts connections and starts a session for each, within the connection caps. When the
// process runs out of descriptors, the longest-idle connection is closed to make room, or
// accepting pauses a moment when none is idle, rather than failing in a tight loop.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <memory>

#include "net/connection_table.h"
#include "net/http_session.h"
#include "net/router.h"

namespace pf::server {

class Listener : public std::enable_shared_from_this<Listener> {
 public:
  // Binds at once; throws boost::system::system_error when the address is taken.
  Listener(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& endpoint,
           const Router& router, SessionLimits limits, ConnectionCaps caps = {});
  void start();
  void stop();
  unsigned short port() const { return port_; }
  // I/O thread only.
  const ConnectionTable& connections() const { return *table_; }

 private:
  void accept();
  void onAccept(boost::system::error_code ec, boost::asio::ip::tcp::socket socket);
  void serve(boost::asio::ip::tcp::socket socket);

  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer pause_;
  const Router& router_;
  SessionLimits limits_;
  std::shared_ptr<ConnectionTable> table_;
  unsigned short port_ = 0;
};

}  // namespace pf::server
