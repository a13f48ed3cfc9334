// Accepts connections and starts a session for each.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <memory>

#include "net/http_session.h"
#include "net/router.h"

namespace pf::server {

class Listener : public std::enable_shared_from_this<Listener> {
 public:
  // Binds at once; throws boost::system::system_error when the address is taken.
  Listener(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& endpoint,
           const Router& router, SessionLimits limits);
  void start();
  void stop();
  unsigned short port() const { return port_; }

 private:
  void accept();

  boost::asio::ip::tcp::acceptor acceptor_;
  const Router& router_;
  SessionLimits limits_;
  unsigned short port_ = 0;
};

}  // namespace pf::server
