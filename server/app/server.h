// The companion server: the engine pool, the shared tables, the endpoints and the web page, on
// one I/O thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "chesscom/chesscom_client.h"
#include "coach/ollama_chat.h"
#include "engine/uci_engine.h"
#include "net/connection_table.h"
#include "net/file_table.h"
#include "net/http_session.h"
#include "rooms/room_settings.h"

namespace pf::server {

struct ServerConfig {
  std::string bind = "127.0.0.1";  // loopback unless a deployment asks for more
  unsigned short port = 4100;      // 0 picks a free port
  std::filesystem::path uiDir;
  std::filesystem::path dataDir = PAWNFORGE_DATA_DIR;
  EngineSettings engine;
  int engines = 1;
  std::optional<std::uint64_t> seed;  // fixes the bot's random choices
  SessionLimits limits;
  // Open connections; by default below the open-files limit, which is raised to its maximum.
  std::optional<ConnectionCaps> connections;
  ChessComSettings chesscom;  // upstream address, time limits, cache
  OllamaSettings coach;       // no address: the coach answers from the facts
  RoomSettings rooms;         // rooms.stateDir empty: rooms are not journaled
  FileTableOptions files;     // how often the interface's folder is looked at again
};

class EnginePool;
class StaticFiles;
class ChessComService;

class Server {
 public:
  // Loads the tables, starts the engines and binds; throws std::runtime_error (French).
  explicit Server(const ServerConfig& config);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  unsigned short port() const;
  // Serves on the calling thread until stop().
  void run();
  // Serves on a thread of its own.
  void start();
  // Any thread.
  void stop();

  EnginePool& pool();
  StaticFiles& files();
  ChessComService& chesscom();
  // Rooms open now; any thread, while the server runs.
  std::size_t roomCount();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
  std::thread thread_;
};

}  // namespace pf::server
