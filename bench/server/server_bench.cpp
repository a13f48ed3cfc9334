// Companion server benchmarks, every ratio measured in the same run on the same machine:
//  1. analyze throughput: N engines in the pool against one engine, same requests at once;
//  2. game review of a 41-move game, quick and deep budgets: the server with N engines against
//     one engine (throughput), and one engine against the same position searches sent one after
//     another straight to one Stockfish, and the whole review on N engines against those;
//  3. an analysis whose engine is killed or frozen against the same analysis left alone.
// Usage: pf_server_bench [engines] [rounds]   (prints the median of the rounds)
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/server.h"
#include "chess/position.h"
#include "engine/engine_pool.h"
#include "engine/uci_engine.h"
#include "http_client.h"
#include "review/review_compose.h"

using namespace pf::server;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

namespace {

const char* kGame = R"([Event "Rosenwald Memorial"]
[White "Donald Byrne"]
[Black "Robert James Fischer"]
[Result "0-1"]

1. Nf3 Nf6 2. c4 g6 3. Nc3 Bg7 4. d4 O-O 5. Bf4 d5 6. Qb3 dxc4 7. Qxc4 c6
8. e4 Nbd7 9. Rd1 Nb6 10. Qc5 Bg4 11. Bg5 Na4 12. Qa3 Nxc3 13. bxc3 Nxe4
14. Bxe7 Qb6 15. Bc4 Nxc3 16. Bc5 Rfe8+ 17. Kf1 Be6 18. Bxb6 Bxc4+ 19. Kg1 Ne2+
20. Kf1 Nxd4+ 21. Kg1 Ne2+ 22. Kf1 Nc3+ 23. Kg1 axb6 24. Qb4 Ra4 25. Qxb6 Nxd1
26. h3 Rxa2 27. Kh2 Nxf2 28. Re1 Rxe1 29. Qd8+ Bf8 30. Nxe1 Bd5 31. Nf3 Ne4
32. Qb8 b5 33. h4 h5 34. Ne5 Kg7 35. Kg1 Bc5+ 36. Kf1 Ng3+ 37. Ke1 Bb4+
38. Kd1 Bb3+ 39. Kc1 Ne2+ 40. Kb1 Nc3+ 41. Kc1 Rc2# 0-1)";

double seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A server whose engines are all started and warmed up by one search each.
std::unique_ptr<Server> readyServer(int engines) {
  ServerConfig c;
  c.bind = "127.0.0.1";
  c.port = 0;
  c.engines = engines;
  c.engine.path = PAWNFORGE_STOCKFISH;
  auto server = std::make_unique<Server>(c);
  server->start();
  for (;;) {
    const auto pids = server->pool().enginePids();
    if (std::count(pids.begin(), pids.end(), 0) == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::vector<std::future<void>> warm;
  for (int i = 0; i < engines; ++i)
    warm.push_back(std::async(std::launch::async, [&] {
      test::post(
          server->port(), "/api/engine/analyze",
          R"({"fen":"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1","depth":6})");
    }));
  for (auto& w : warm) w.get();
  return server;
}

std::vector<std::string> analyzeBodies() {
  std::vector<std::string> bodies;
  const auto start = pf::chess::Position::start();
  for (const auto& m : start.legalMoves()) {
    auto p = start;
    p.play(m);
    bodies.push_back(json{{"fen", p.fen()}, {"depth", 12}, {"multipv", 3}}.dump());
  }
  return bodies;
}

double analyzeBurst(int engines) {
  auto server = readyServer(engines);
  const auto bodies = analyzeBodies();
  const auto t0 = Clock::now();
  std::vector<std::future<int>> replies;
  for (const auto& body : bodies)
    replies.push_back(std::async(std::launch::async, [&, body] {
      return test::post(server->port(), "/api/engine/analyze", body).status;
    }));
  for (auto& r : replies)
    if (r.get() != 200) std::fprintf(stderr, "analyze failed\n");
  return seconds(t0);
}

long reviewSearches = 0;

double serverReview(int engines, const char* budget) {
  auto server = readyServer(engines);
  const long before = server->pool().stats().searches;
  const auto t0 = Clock::now();
  const auto r = test::post(server->port(), "/api/engine/game-review",
                            json{{"pgn", kGame}, {"budget", budget}}.dump());
  const double t = seconds(t0);
  if (r.status != 200) std::fprintf(stderr, "review failed: %s\n", r.body.c_str());
  reviewSearches = server->pool().stats().searches - before;
  return t;
}

// The review's position searches (the budget's nodes from an emptied hash), one after another,
// on one engine.
double directReview(std::uint64_t nodes) {
  EngineSettings s;
  s.path = PAWNFORGE_STOCKFISH;
  UciEngine engine(s);
  std::atomic<bool> never{false};
  engine.search({"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 6, 1, {}},
                never);
  const auto fens = reviewPositions(reviewedLine(kGame));
  const auto t0 = Clock::now();
  for (const auto& fen : fens) engine.search({fen, 0, 1, {}, nodes}, never);
  return seconds(t0);
}

// One analysis on one engine (its spare started), its engine killed or frozen 200 ms in (signal
// 0: left alone); seconds until the answer.
double disturbedAnalysis(int signal) {
  auto server = readyServer(1);
  while (server->pool().sparePid() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::string body = json{
      {"fen", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
      {"depth", 14},
      {"multipv", 3}}.dump();
  const auto t0 = Clock::now();
  auto reply = std::async(std::launch::async,
                          [&] { return test::post(server->port(), "/api/engine/analyze", body); });
  if (signal) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(server->pool().enginePids()[0], signal);
  }
  if (reply.get().status != 200) std::fprintf(stderr, "analysis failed\n");
  return seconds(t0);
}

}  // namespace

int main(int argc, char** argv) {
  const int engines = argc > 1 ? std::max(2, std::atoi(argv[1])) : 2;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const auto plies = reviewedLine(kGame).nodes.size();

  std::vector<double> one, pool, calm, killed, frozen;
  struct Budget {
    const char* name;
    std::uint64_t nodes;
    std::vector<double> direct, review1, reviewN;
    long searches = 0;
  };
  Budget budgets[] = {{"quick", kQuickReviewNodes, {}, {}, {}}, {"deep", kDeepReviewNodes, {}, {}, {}}};
  for (int r = 0; r < rounds; ++r) {
    calm.push_back(disturbedAnalysis(0));
    killed.push_back(disturbedAnalysis(SIGKILL));
    frozen.push_back(disturbedAnalysis(SIGSTOP));
    one.push_back(analyzeBurst(1));
    pool.push_back(analyzeBurst(engines));
    for (auto& b : budgets) {
      b.direct.push_back(directReview(b.nodes));
      b.review1.push_back(serverReview(1, b.name));
      b.searches = reviewSearches;
      b.reviewN.push_back(serverReview(engines, b.name));
    }
  }
  const double t1 = median(one), tn = median(pool);
  double load[1] = {0};
  std::printf("machine: %u processors, load average %.2f after the runs\n",
              std::thread::hardware_concurrency(), getloadavg(load, 1) == 1 ? load[0] : 0.0);
  std::printf("== server: analyze throughput, 20 requests at once (depth 12, 3 lines)\n");
  std::printf(
      "  1 engine   %.2f s\n  %d engines  %.2f s\n  ratio 1 engine / %d engines = %.2fx"
      " (target >= 1.8x)\n",
      t1, engines, tn, engines, t1 / tn);
  for (const auto& b : budgets) {
    const double d = median(b.direct), s1 = median(b.review1), sn = median(b.reviewN);
    std::printf("== server: game review, %zu plies, %s budget (%llu nodes a search)\n", plies,
                b.name, static_cast<unsigned long long>(b.nodes));
    std::printf("  position searches straight to one Stockfish  %.2f s (%zu searches)\n", d,
                plies + 1);
    std::printf(
        "  server, 1 engine   %.2f s  ratio %.2f (%ld searches: %ld more with two lines for"
        " \"great\")\n",
        s1, s1 / d, b.searches, b.searches - static_cast<long>(plies + 1));
    std::printf("  server, %d engines  %.2f s  throughput 1 engine / %d engines = %.2fx"
                " (target >= 1.8x)\n",
                engines, sn, engines, s1 / sn);
    // What a player waits for: the whole review, two-line searches included, against the bare
    // position searches on one Stockfish.
    std::printf("  server, %d engines / straight to one Stockfish = %.2fx (target <= 1.15x)\n",
                engines, sn / d);
  }
  const double c = median(calm), k = median(killed), f = median(frozen);
  const double limit = UciEngine::kMoveTimeMs / 1000.0 +
                       std::chrono::duration<double>(EngineSettings{}.grace).count();
  std::printf("== server: an engine that fails 0.2 s into an analysis (depth 14, 3 lines)\n");
  std::printf("  undisturbed  %.2f s\n", c);
  std::printf("  killed       %.2f s  = undisturbed + %.2f s (target: + 1 s at most)\n", k, k - c);
  std::printf(
      "  frozen       %.2f s  = undisturbed + %.2f s (target: + %.0f s search limit and"
      " grace at most)\n",
      f, f - c, limit);
  return 0;
}
