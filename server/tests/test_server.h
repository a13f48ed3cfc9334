// A real server on an ephemeral loopback port, with the real Stockfish, for endpoint tests.
#pragma once

#include <filesystem>
#include <memory>

#include "app/server.h"

namespace pf::server::test {

inline ServerConfig testConfig(int engines = 2) {
  ServerConfig c;
  c.bind = "127.0.0.1";
  c.port = 0;
  c.engines = engines;
  c.engine.path = PAWNFORGE_STOCKFISH;
  c.seed = 7;
  return c;
}

class RunningServer {
 public:
  explicit RunningServer(ServerConfig config) : server_(std::make_unique<Server>(config)) {
    server_->start();
  }
  unsigned short port() const { return server_->port(); }
  Server& server() { return *server_; }

 private:
  std::unique_ptr<Server> server_;
};

}  // namespace pf::server::test
