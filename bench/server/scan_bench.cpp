// Chess.com diagnosis benchmark, ratio measured in the same run on the same machine: a scan of
// the 25 newest games of the fixtures' player (about 40 moves each), served from the Chess.com
// stand-in on loopback, against the same engine searches run one after another on one
// Stockfish. The games are fetched once before the clock starts (they stay in the server's
// cache), so the figure is the analysis itself; the fetch is timed apart.
// Usage: pf_scan_bench [engines] [rounds]   (prints the median of the rounds)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/server.h"
#include "chesscom/scan_game.h"
#include "chesscom/scan_runner.h"
#include "engine/engine_pool.h"
#include "engine/uci_engine.h"
#include "fake_chesscom.h"
#include "http_client.h"
#include "review/review_runner.h"

using namespace pf::server;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

namespace {

constexpr int kGames = 25;
constexpr const char* kPlayer = "ana_fr";

double seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Processor time a process has used, seconds (user + system).
double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string f;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) utime = std::stol(f);
    if (i == 15) stime = std::stol(f);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double cpuSeconds(const std::vector<pid_t>& pids) {
  double sum = 0;
  for (const auto p : pids) sum += p > 0 ? cpuSeconds(p) : 0;
  return sum;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::unique_ptr<Server> readyServer(int engines, const std::string& api) {
  ServerConfig c;
  c.bind = "127.0.0.1";
  c.port = 0;
  c.engines = engines;
  c.engine.path = PAWNFORGE_STOCKFISH;
  c.chesscom.apiBase = api;
  auto server = std::make_unique<Server>(c);
  server->start();
  for (;;) {
    const auto pids = server->pool().enginePids();
    if (std::count(pids.begin(), pids.end(), 0) == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return server;
}

// The newest games as the server lists them.
std::vector<ChessComGame> newestGames(unsigned short port) {
  const auto profile = json::parse(test::get(port, std::string("/api/chesscom/profile/") + kPlayer +
                                                       "?limit=" + std::to_string(kGames))
                                       .body);
  std::vector<ChessComGame> games;
  for (const auto& g : profile["recentGames"]) {
    ChessComGame game;
    game.white = g["white"];
    game.black = g["black"];
    game.playerColor =
        g["playerColor"] == "white" ? pf::chess::Color::White : pf::chess::Color::Black;
    game.pgn = g["pgn"];
    games.push_back(std::move(game));
  }
  return games;
}

struct Round {
  double fetch = 0, scan = 0, serial = 0;
  double scanCpu = 0, serialCpu = 0;  // engines' processor time
  long serverSearches = 0, serialSearches = 0;
  double moves = 0;
};

// The scan's searches, one after another on one engine: before each of the player's moves,
// then after those that were not the engine's move; a position met twice is searched once.
double serialScan(const std::vector<ChessComGame>& games, long& searches, double& moves,
                  double& cpu) {
  EngineSettings s;
  s.path = PAWNFORGE_STOCKFISH;
  UciEngine engine(s);
  std::atomic<bool> never{false};
  engine.search({pf::chess::Position::start().fen(), 6, 1, {}}, never);
  std::map<std::string, PositionEval> known;
  const double cpu0 = cpuSeconds(engine.pid());
  const auto t0 = Clock::now();
  searches = 0;
  std::size_t plies = 0;
  for (const auto& game : games) {
    const auto g = prepareGame(game);
    plies += g.line.nodes.size();
    PositionEvals evals(g.fens.size());
    const auto run = [&](const std::vector<std::size_t>& positions) {
      for (const auto i : positions) {
        const auto& fen = g.fens[i];
        auto it = known.find(fen);
        if (it == known.end()) {
          ++searches;
          it = known.emplace(fen, positionEval(fen, engine.search({fen, kScanDepth, 1, {}}, never)))
                   .first;
        }
        evals[i] = it->second;
      }
    };
    run(positionsBefore(g));
    run(positionsAfter(g, evals));
    judgePlayerMoves(g, evals);
  }
  moves = static_cast<double>(plies) / 2 / static_cast<double>(games.size());
  const double wall = seconds(t0);
  cpu = cpuSeconds(engine.pid()) - cpu0;
  return wall;
}

Round round(int engines, const std::string& api) {
  Round r;
  auto server = readyServer(engines, api);
  auto t0 = Clock::now();
  const auto games = newestGames(server->port());
  r.fetch = seconds(t0);
  const long before = server->pool().stats().searches;
  const double cpu0 = cpuSeconds(server->pool().enginePids());
  t0 = Clock::now();
  const auto reply = test::post(server->port(), "/api/chesscom/scan",
                                json{{"username", kPlayer}, {"maxGames", kGames}}.dump());
  r.scan = seconds(t0);
  if (reply.status != 200) std::fprintf(stderr, "scan failed: %s\n", reply.body.c_str());
  r.serverSearches = server->pool().stats().searches - before;
  r.scanCpu = cpuSeconds(server->pool().enginePids()) - cpu0;
  server.reset();
  r.serial = serialScan(games, r.serialSearches, r.moves, r.serialCpu);
  return r;
}

double loadAverage() {
  double load[1] = {0};
  return getloadavg(load, 1) == 1 ? load[0] : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int engines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  test::FakeChessCom fake(test::FakeChessCom::defaultFixtures());
  std::vector<Round> all;
  for (int i = 0; i < rounds; ++i) all.push_back(round(engines, fake.apiBase()));
  const auto pick = [&](double Round::*field) {
    std::vector<double> v;
    for (const auto& r : all) v.push_back(r.*field);
    return median(v);
  };
  const double scan = pick(&Round::scan), serial = pick(&Round::serial);
  std::printf("== server: Chess.com diagnosis of %d games (%.0f moves each on average), depth %d\n",
              kGames, all[0].moves, kScanDepth);
  std::printf("  games fetched from the stand-in  %.2f s\n", pick(&Round::fetch));
  std::printf(
      "  one Stockfish, one search after another  %.2f s (%ld searches, %.2f s of processor)\n",
      serial, all[0].serialSearches, pick(&Round::serialCpu));
  std::printf(
      "  server, %d engines                       %.2f s (%ld searches, %.2f s of processor)"
      "  ratio %.2f (target <= 7 s)\n",
      engines, scan, all[0].serverSearches, pick(&Round::scanCpu), scan / serial);
  std::printf("  load average while measuring: %.1f on %u processors\n", loadAverage(),
              std::thread::hardware_concurrency());
  return 0;
}
