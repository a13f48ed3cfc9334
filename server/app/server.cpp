/*
 * Builds and runs the server. Server owns a Parts object whose constructor loads the data tables,
 * starts the engine pool, registers the routes on one router, picks a Redis-backed or in-process
 * room hub, and binds the listener, all before run. Everything is served from one io_context,
 * driven by run either on the caller's thread or on the thread that start creates. stop hands the
 * listener shutdown to that context and then stops it.
 */
#include "app/server.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>
#include <future>
#include <random>

#include "api/routes.h"
#include "chess/openings.h"
#include "chesscom/routes.h"
#include "coach/coach_intent.h"
#include "coach/coach_route.h"
#include "engine/engine_pool.h"
#include "net/exchange.h"
#include "net/listener.h"
#include "net/open_files.h"
#include "net/static_files.h"
#include "rooms/redis_room_hub.h"
#include "rooms/room_hub.h"
#include "rooms/room_journal.h"
#include "rooms/rooms_route.h"

namespace pf::server {

namespace asio = boost::asio;

// Outbound requests say who they come from.
template <class Settings>
Settings withUserAgent(Settings s) {
  // Adjacent string literals and the PAWNFORGE_VERSION macro are joined at compile time.
  s.userAgent = "PawnForge-Server/" PAWNFORGE_VERSION
                " (companion server of the PawnForge chess studio; libcurl)";
  return s;
}

struct Server::Parts {
  // Members are initialized in declaration order, not in the order written here: services takes
  // pool, styles and book, so they must be declared above it. A configured seed, 0 included, makes
  // bot choices repeatable; otherwise random_device seeds the generator.
  explicit Parts(const ServerConfig& c)
      : styles(Playstyles::load(c.dataDir / "playstyles.json")),
        book(OpeningBook::load(c.dataDir / "opening-book.json")),
        files(c.uiDir, c.files),
        pool(c.engine, c.engines),
        services{pool, {&styles, &book, seededRandom(c.seed ? *c.seed : std::random_device{}())}},
        chesscom(pool, withUserAgent(c.chesscom)),
        coach(withUserAgent(c.coach)) {
    chess::loadOpenings(c.dataDir / "openings.json");
    loadCoachIntents(c.dataDir / "coach-intents.json");
    addHealthRoute(router, pool, PAWNFORGE_VERSION);
    addEngineRoutes(router, services);
    addChessComRoutes(router, chesscom);
    addCoachRoute(router, coach);
    // The URL is parsed again because a ServerConfig can be built directly, without the
    // command-line check.
    if (!c.rooms.redisUrl.empty()) {
      const auto endpoint = parseRedisUrl(c.rooms.redisUrl);
      if (!endpoint) throw std::runtime_error("Adresse Redis invalide : " + c.rooms.redisUrl);
      rooms = std::make_unique<RedisRoomHub>(io.get_executor(), c.rooms, *endpoint);
    } else {
      // Without a state folder the hub receives a null journal and rooms are not journaled.
      if (!c.rooms.stateDir.empty()) journal = std::make_unique<RoomJournal>(c.rooms.stateDir);
      rooms = std::make_unique<RoomHub>(io.get_executor(), c.rooms, journal.get());
    }
    addRoomsRoute(router, *rooms);
    // Requests that match no route are answered from the interface folder.
    router.setFallback(
        [this](const std::shared_ptr<Exchange>& ex) { ex->reply(files.serve(ex->request())); });
    boost::system::error_code ec;
    // The error_code overload reports failure instead of throwing; only numeric addresses are
    // accepted, not host names.
    const auto address = asio::ip::make_address(c.bind, ec);
    if (ec) throw std::runtime_error("Adresse d'écoute invalide : " + c.bind);
    try {
      // An explicit connections setting wins; otherwise the caps are derived from the open-files
      // limit after it is raised, together with the engine count.
      const auto caps = c.connections.value_or(capsForOpenFiles(raiseOpenFilesLimit(), c.engines));
      listener = std::make_shared<Listener>(io, asio::ip::tcp::endpoint(address, c.port), router,
                                            c.limits, caps);
    } catch (const boost::system::system_error& e) {
      throw std::runtime_error("Impossible d'écouter sur le port " + std::to_string(c.port) +
                               " : " + e.code().message());
    }
    listener->start();
  }

  // A concurrency hint of 1 matches the single I/O thread.
  asio::io_context io{1};
  Playstyles styles;
  OpeningBook book;
  StaticFiles files;
  EnginePool pool;
  EngineServices services;
  ChessComService chesscom;  // after the pool: its fetch threads end before the engines go
  CoachService coach;
  Router router;
  std::shared_ptr<Listener> listener;
  std::unique_ptr<RoomJournal> journal;  // outlives the rooms, which journal their clocks last
  // Declared last, so it is destroyed first, before the journal and the listener.
  std::unique_ptr<RoomService> rooms;
};

Server::Server(const ServerConfig& config) : parts_(std::make_unique<Parts>(config)) {}

// Joins only when start launched a thread; after a blocking run the thread is not joinable.
Server::~Server() {
  stop();
  if (thread_.joinable()) thread_.join();
}

unsigned short Server::port() const {
  return parts_->listener->port();
}

void Server::run() {
  // The work guard keeps run from returning while no handlers are pending; only io.stop ends it.
  auto guard = asio::make_work_guard(parts_->io);
  parts_->io.run();
}

void Server::start() {
  thread_ = std::thread([this] { run(); });
}

void Server::stop() {
  // The listener shutdown is handed to the I/O thread, where the listener lives.
  asio::post(parts_->io, [this] { parts_->listener->stop(); });
  parts_->io.stop();
}

EnginePool& Server::pool() {
  return parts_->pool;
}

StaticFiles& Server::files() {
  return parts_->files;
}

ChessComService& Server::chesscom() {
  return parts_->chesscom;
}

// Blocks until the I/O thread answers, so it must not be called from that thread, which would wait
// on itself.
std::size_t Server::roomCount() {
  // The rooms live on the I/O thread: asked there.
  std::promise<std::size_t> count;
  // Capturing by reference is fine here because get below waits for the handler.
  asio::post(parts_->io, [&] { count.set_value(parts_->rooms->roomCount()); });
  return count.get_future().get();
}

}  // namespace pf::server
