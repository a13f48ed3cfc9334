// Online rooms under load, on loopback: the real server in its own process, and in this one
// 2 WebSocket clients per room playing random legal moves, one move per second per room (the
// player to move waits one second after the state that gave it the turn). Measures the relay
// latency from "make_move" sent to the opponent's "room_state" holding that move, the server's
// CPU, how long its I/O thread waited for a CPU (other programs on the machine), and its
// resident memory per room. Every size runs in the same report, so the larger one reads as a
// ratio of the smallest.
// Then, with ROOMS_BENCH_REPLACE_MB (default 10; 0 skips it), 10 rooms twice with an interface
// folder: once quiet, once with a file of that size replaced under the folder a third into the
// measured time and fetched by a browser right after, so the two p99 read as a ratio.
// Usage: pf_rooms_bench SERVER_EXE [seconds] [rooms...]   (default 20 s, 10 and 1000 rooms)
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "chess/position.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using nlohmann::json;
using Clock = std::chrono::steady_clock;
using tcp = asio::ip::tcp;

namespace {

constexpr int kMaxPlies = 100;  // a longer game is resigned, then both ask for a rematch

struct Stats {
  bool recording = false;
  std::vector<double> latencyMs;
  long moves = 0;
  long errors = 0;
  int activeTables = 0;
};

struct Player;

struct Table {
  std::string code;
  std::shared_ptr<Player> creator, joiner;
  bool counted = false;
  // The move in flight: its ply number and when it was sent.
  std::size_t sentPly = 0;
  Clock::time_point sentAt;
};

struct Player : std::enable_shared_from_this<Player> {
  Player(asio::io_context& io, Table& t, Stats& s, std::string session, unsigned seed)
      : ws(io), timer(io), table(t), stats(s), sessionId(std::move(session)), rng(seed) {}

  websocket::stream<beast::tcp_stream> ws;
  asio::steady_timer timer;
  beast::flat_buffer in;
  std::deque<std::string> out;
  bool writing = false;
  Table& table;
  Stats& stats;
  std::string sessionId;
  std::mt19937 rng;
  std::string gameId;
  pf::chess::Position pos = pf::chess::Position::start();
  std::size_t applied = 0;
  std::string scheduled;  // gameId + ply of the action waiting on the timer
  bool voted = false;

  // `from`: the loopback address the connection comes from (the server limits the rooms one
  // address may open, so each room's players get an address of their own).
  void connect(unsigned short port, json hello, const std::string& from) {
    auto& socket = beast::get_lowest_layer(ws).socket();
    socket.open(tcp::v4());
    socket.bind(tcp::endpoint(asio::ip::make_address(from), 0));
    beast::get_lowest_layer(ws).connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    beast::get_lowest_layer(ws).socket().set_option(tcp::no_delay(true));
    ws.handshake("127.0.0.1", "/ws");
    ws.text(true);
    send(hello.dump());
    read();
  }

  void send(std::string text) {
    out.push_back(std::move(text));
    if (!writing) writeNext();
  }

  void writeNext() {
    if (out.empty()) return;
    writing = true;
    ws.async_write(asio::buffer(out.front()),
                   [self = shared_from_this()](beast::error_code ec, std::size_t) {
                     self->writing = false;
                     self->out.pop_front();
                     if (!ec) self->writeNext();
                   });
  }

  void read() {
    ws.async_read(in, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return;
      const auto receivedAt = Clock::now();
      const auto text = beast::buffers_to_string(self->in.data());
      self->in.consume(self->in.size());
      self->onMessage(json::parse(text), receivedAt);
      self->read();
    });
  }

  void onMessage(const json& m, Clock::time_point receivedAt);
  void schedule(std::chrono::milliseconds delay, std::string key, const json& state);
  void act(const json& state);
};

void Player::onMessage(const json& m, Clock::time_point receivedAt) {
  if (m["type"] == "error") {
    ++stats.errors;
    return;
  }
  if (m["type"] != "room_state") return;
  const auto& moves = m["movesUci"];
  const std::string color = m["yourColor"];
  if (m["gameId"] != gameId) {
    gameId = m["gameId"];
    pos = pf::chess::Position::start();
    applied = 0;
    voted = false;
  }
  for (; applied < moves.size(); ++applied)
    pos.play(*pos.parseUci(moves[applied].get<std::string>()));

  const bool toMove = m["status"] == "active" && m["clocks"]["activeColor"] == color;
  // The opponent of the mover sees the move arrive: that is the relay.
  if (table.sentPly != 0 && moves.size() == table.sentPly && toMove) {
    if (stats.recording) {
      stats.latencyMs.push_back(
          std::chrono::duration<double, std::milli>(receivedAt - table.sentAt).count());
      ++stats.moves;
    }
    table.sentPly = 0;
  }
  if (this == table.creator.get() && table.code.empty()) {
    table.code = m["roomCode"];
    return;  // the joiner is connected by the driver
  }
  if (m["status"] == "active" && !table.counted) {
    table.counted = true;
    ++stats.activeTables;
  }
  if (m["status"] == "finished" && !voted) {
    voted = true;
    send(json{{"type", "rematch"}, {"sessionId", sessionId}, {"roomCode", table.code}}.dump());
    return;
  }
  if (!toMove) return;
  const std::string key = gameId + "/" + std::to_string(moves.size());
  if (scheduled == key) return;
  // The first move of a run starts at a random point of the second, to spread the rooms.
  const auto delay =
      scheduled.empty() ? std::chrono::milliseconds(rng() % 1000) : std::chrono::milliseconds(1000);
  schedule(delay, key, m);
}

void Player::schedule(std::chrono::milliseconds delay, std::string key, const json& state) {
  scheduled = std::move(key);
  timer.expires_after(delay);
  timer.async_wait([self = shared_from_this(), ply = state["movesUci"].size(),
                    game = gameId](beast::error_code ec) {
    if (ec || self->gameId != game || self->applied != ply) return;
    if (ply >= kMaxPlies) {
      self->send(
          json{{"type", "resign"}, {"sessionId", self->sessionId}, {"roomCode", self->table.code}}
              .dump());
      return;
    }
    const auto legal = self->pos.legalMoves();
    const auto move = legal[self->rng() % legal.size()];
    self->table.sentPly = ply + 1;
    self->table.sentAt = Clock::now();
    self->send(json{{"type", "make_move"},
                    {"sessionId", self->sessionId},
                    {"roomCode", self->table.code},
                    {"uci", pf::chess::Position::uci(move)}}
                   .dump());
  });
}

json hello(const std::string& type, const std::string& session) {
  return {{"type", type},
          {"sessionId", session},
          {"clientId", "0123456789abcdef01234567"},
          {"appVersion", "0.5.1"},
          {"playerName", "Bench " + session},
          {"profile",
           {{"avatar", "knight"},
            {"color", "amber"},
            {"bio", "Partie de mesure"},
            {"favoriteOpening", "Italienne"},
            {"stats", {{"games", 10}, {"wins", 4}, {"draws", 2}, {"losses", 4}}}}}};
}

unsigned short freePort() {
  asio::io_context io;
  tcp::acceptor a(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  return a.local_endpoint().port();
}

long procField(pid_t pid, const std::string& file, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  return 0;
}

// User + system CPU seconds of a process.
double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  std::istringstream rest(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Seconds the process's main thread (the server's I/O thread) waited runnable for a CPU.
double runQueueSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double running = 0, waiting = 0;
  in >> running >> waiting;
  return waiting / 1e9;
}

pid_t startServer(const std::string& exe, unsigned short port, const std::string& state,
                  const std::string& ui) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string p = std::to_string(port);
    std::freopen("/dev/null", "w", stdout);
    if (ui.empty())
      execl(exe.c_str(), exe.c_str(), "--port", p.c_str(), "--bind", "127.0.0.1", "--engines", "1",
            "--state", state.c_str(), static_cast<char*>(nullptr));
    else
      execl(exe.c_str(), exe.c_str(), "--port", p.c_str(), "--bind", "127.0.0.1", "--engines", "1",
            "--state", state.c_str(), "--ui", ui.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int i = 0; i < 500; ++i) {
    try {
      asio::io_context io;
      tcp::socket s(io);
      s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
      return pid;
    } catch (const std::exception&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  kill(pid, SIGKILL);
  throw std::runtime_error("server did not start");
}

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string line;
  std::getline(in, line);
  return line.substr(0, line.find(' ', line.find(' ', line.find(' ') + 1) + 1)) + "\n";
}

struct Result {
  int rooms = 0;
  double movesPerSecond = 0, p50 = 0, p90 = 0, p99 = 0, max = 0, cpu = 0;
  double rssBaseMiB = 0, rssMiB = 0, perRoomKiB = 0, clientCpu = 0, waiting = 0;
  long errors = 0;
};

// Text that compresses like a minified bundle (names and numbers that rarely repeat exactly).
std::string bundleLike(std::size_t bytes) {
  std::mt19937 random(7);
  std::string text;
  text.reserve(bytes + 64);
  while (text.size() < bytes) {
    text += "export const v";
    for (int i = 0; i < 12; ++i) text += static_cast<char>('a' + random() % 10);
    text += "=" + std::to_string(random() % 100000) + ";\n";
  }
  return text;
}

// GET with "Accept-Encoding: br" over a plain socket, read to the end.
void fetchCompressed(unsigned short port, const std::string& path) {
  try {
    asio::io_context io;
    tcp::socket s(io);
    s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    const std::string req = "GET " + path +
                            " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept-Encoding: br\r\n"
                            "Connection: close\r\n\r\n";
    asio::write(s, asio::buffer(req));
    beast::error_code ec;
    char buf[65536];
    while (!ec) s.read_some(asio::buffer(buf), ec);
  } catch (const std::exception&) {
  }
}

std::string addressOf(int room) {
  return "127.1." + std::to_string(room / 250) + "." + std::to_string(room % 250 + 1);
}

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

// `ui` empty: no interface folder. `replaceBytes` > 0: that much text replaces ui/big.js a third
// into the measured time, and is fetched at once.
Result run(const std::string& exe, int rooms, int seconds, const std::string& ui = {},
           std::size_t replaceBytes = 0) {
  const auto state = std::filesystem::temp_directory_path() /
                     ("pf-rooms-bench-" + std::to_string(getpid()) + "-" + std::to_string(rooms));
  std::filesystem::remove_all(state);
  const auto port = freePort();
  const pid_t server = startServer(exe, port, state.string(), ui);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Result r;
  r.rooms = rooms;
  r.rssBaseMiB = static_cast<double>(procField(server, "status", "VmRSS:")) / 1024;

  asio::io_context io;
  Stats stats;
  std::vector<std::unique_ptr<Table>> tables;
  for (int i = 0; i < rooms; ++i) {
    auto t = std::make_unique<Table>();
    t->creator = std::make_shared<Player>(io, *t, stats, "bench-w-" + std::to_string(i), i * 2 + 1);
    t->joiner = std::make_shared<Player>(io, *t, stats, "bench-b-" + std::to_string(i), i * 2 + 2);
    json create = hello("create_room", t->creator->sessionId);
    create["initialSeconds"] = 10800;
    create["incrementSeconds"] = 0;
    create["preferredColor"] = "white";
    t->creator->connect(port, create, addressOf(i));
    tables.push_back(std::move(t));
  }
  // Seat the second players as the codes arrive.
  std::size_t joined = 0;
  while (joined < tables.size()) {
    io.run_for(std::chrono::milliseconds(10));
    for (auto& t : tables)
      if (!t->code.empty() && !t->joiner->ws.is_open()) {
        json join = hello("join_room", t->joiner->sessionId);
        join["roomCode"] = t->code;
        t->joiner->connect(port, join, addressOf(static_cast<int>(&t - tables.data())));
        ++joined;
      }
  }
  const auto runFor = [&](std::chrono::milliseconds d) {
    const auto end = Clock::now() + d;
    while (Clock::now() < end) io.run_until(end);
  };
  runFor(std::chrono::seconds(3));  // every room under way
  stats.recording = true;
  const double cpu0 = cpuSeconds(server);
  const double self0 = cpuSeconds(getpid());
  const double wait0 = runQueueSeconds(server);
  const auto t0 = Clock::now();
  std::thread replacer;
  if (replaceBytes > 0) {
    const std::string text = bundleLike(replaceBytes);
    runFor(std::chrono::duration_cast<std::chrono::milliseconds>(
        t0 + std::chrono::seconds(seconds) / 3 - Clock::now()));
    replacer = std::thread([ui, text, port] {
      const auto staged = ui + "-big.js";
      std::ofstream(staged) << text;
      std::filesystem::rename(staged, ui + "/big.js");
      fetchCompressed(port, "/big.js");
    });
  }
  runFor(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::seconds(seconds) -
                                                               (Clock::now() - t0)));
  const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
  // A move still unanswered at the end (a frozen server) counts with the time it waited so far.
  const auto end = Clock::now();
  for (const auto& t : tables)
    if (t->sentPly != 0 && t->sentAt >= t0)
      stats.latencyMs.push_back(std::chrono::duration<double, std::milli>(end - t->sentAt).count());
  stats.recording = false;
  r.cpu = (cpuSeconds(server) - cpu0) / elapsed * 100;
  r.clientCpu = (cpuSeconds(getpid()) - self0) / elapsed * 100;
  r.waiting = (runQueueSeconds(server) - wait0) / elapsed * 100;
  r.rssMiB = static_cast<double>(procField(server, "status", "VmRSS:")) / 1024;
  r.perRoomKiB = (r.rssMiB - r.rssBaseMiB) * 1024 / rooms;
  r.movesPerSecond = static_cast<double>(stats.moves) / elapsed;
  r.p50 = percentile(stats.latencyMs, 0.5);
  r.p90 = percentile(stats.latencyMs, 0.9);
  r.p99 = percentile(stats.latencyMs, 0.99);
  r.max = percentile(stats.latencyMs, 1.0);
  r.errors = stats.errors;
  if (stats.activeTables < rooms)
    std::fprintf(stderr, "only %d of %d rooms started\n", stats.activeTables, rooms);

  for (auto& t : tables) {
    beast::error_code ignored;
    beast::get_lowest_layer(t->creator->ws).socket().close(ignored);
    beast::get_lowest_layer(t->joiner->ws).socket().close(ignored);
  }
  io.run_for(std::chrono::milliseconds(200));
  if (replacer.joinable()) replacer.join();
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  std::filesystem::remove_all(state);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: pf_rooms_bench SERVER_EXE [seconds] [rooms...]\n");
    return 2;
  }
  const std::string exe = argv[1];
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 20;
  std::vector<int> sizes;
  for (int i = 3; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10, 1000};
  // Two sockets per room here and one per client in the server (which inherits the limit).
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  signal(SIGPIPE, SIG_IGN);

  std::printf("Rooms relay, loopback, one move per second per room, %d s measured per size\n",
              seconds);
  std::printf("machine: %u cores, load average %s", std::thread::hardware_concurrency(),
              loadAverage().c_str());
  std::printf("%6s %8s %8s %8s %8s %8s %8s %9s %9s %9s %9s %9s %7s\n", "rooms", "clients",
              "moves/s", "p50 ms", "p90 ms", "p99 ms", "max ms", "srv CPU%", "srv wait%",
              "cli CPU%", "RSS MiB", "KiB/room", "errors");
  std::vector<Result> results;
  for (int rooms : sizes) {
    const auto r = run(exe, rooms, seconds);
    std::printf("%6d %8d %8.1f %8.2f %8.2f %8.2f %8.2f %9.1f %9.1f %9.1f %9.1f %9.1f %7ld\n",
                r.rooms, r.rooms * 2, r.movesPerSecond, r.p50, r.p90, r.p99, r.max, r.cpu,
                r.waiting, r.clientCpu, r.rssMiB, r.perRoomKiB, r.errors);
    std::fflush(stdout);
    results.push_back(r);
  }
  if (results.size() > 1) {
    const auto& a = results.front();
    const auto& b = results.back();
    std::printf("%d rooms against %d: p99 x%.2f, server CPU x%.1f for x%.0f the rooms\n", b.rooms,
                a.rooms, a.p99 > 0 ? b.p99 / a.p99 : 0, a.cpu > 0 ? b.cpu / a.cpu : 0,
                static_cast<double>(b.rooms) / a.rooms);
  }
  const auto& largest = results.back();
  std::printf("target p99 <= 10 ms at %d rooms: %s\n", largest.rooms,
              largest.p99 <= 10 ? "met" : "NOT met");

  const char* replaceMb = std::getenv("ROOMS_BENCH_REPLACE_MB");
  const std::size_t mb = replaceMb ? std::strtoul(replaceMb, nullptr, 10) : 10;
  if (mb > 0) {
    const auto ui =
        std::filesystem::temp_directory_path() / ("pf-rooms-bench-ui-" + std::to_string(getpid()));
    std::filesystem::create_directories(ui);
    std::ofstream(ui / "index.html") << "<!doctype html><title>PawnForge</title>";
    std::ofstream(ui / "big.js") << "console.log('petit');\n";
    const Result a = run(exe, 10, seconds, ui.string());
    const Result b = run(exe, 10, seconds, ui.string(), mb << 20);
    std::filesystem::remove_all(ui);
    std::printf(
        "10 rooms, %zu MB file replaced under --ui and fetched: p99 %.2f ms (max %.2f) "
        "against %.2f ms (max %.2f) quiet, x%.2f; load average %s",
        mb, b.p99, b.max, a.p99, a.max, a.p99 > 0 ? b.p99 / a.p99 : 0, loadAverage().c_str());
  }
  return 0;
}
