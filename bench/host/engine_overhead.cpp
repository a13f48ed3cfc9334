// engine_analyze through the host's command layer (argument checks, the engine's queue and
// thread, JSON) vs. the same searches sent straight to Stockfish by a minimal UCI driver,
// interleaved in one run. Both search a fixed number of nodes (MultiPV 3): a depth-limited
// search on two threads does a different amount of work every run, which would drown the layer.
//   bench_engine_overhead <stockfish> [rounds] [nodes]
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace pawnforge;

const std::vector<std::string> kPositions = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 w - - 0 7",
    "2r3k1/pp3ppp/4p3/3pP3/3P4/P4N2/1P3PPP/2R3K1 w - - 0 25",
    "r4rk1/1bqnbppp/p2ppn2/1p6/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 0 12",
    "8/5pk1/6p1/7p/P6P/6P1/5PK1/8 w - - 0 40",
};

// The baseline: the same UCI lines, no command layer, no checks, no JSON.
class DirectEngine {
 public:
  explicit DirectEngine(const std::string& path) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) std::exit(1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::string p = path;
    char* argv[] = {p.data(), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, p.c_str(), &actions, nullptr, argv, environ) != 0) std::exit(1);
    close(in[0]), close(out[1]);
    input_ = in[1];
    output_ = fdopen(out[0], "r");
    send("uci");
    readUntil("uciok");
    send("setoption name Threads value 2");
    send("setoption name Hash value 64");
  }

  std::vector<std::string> search(const std::string& fen, std::uint64_t nodes) {
    send("setoption name MultiPV value 3");
    send("isready");
    readUntil("readyok");
    send("position fen " + fen);
    send("go nodes " + std::to_string(nodes));
    return readUntil("bestmove");
  }

 private:
  void send(const std::string& line) {
    const std::string text = line + "\n";
    if (write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::exit(1);
  }
  std::vector<std::string> readUntil(const std::string& prefix) {
    std::vector<std::string> lines;
    char buffer[8192];
    while (fgets(buffer, sizeof buffer, output_)) {
      lines.emplace_back(buffer);
      if (lines.back().rfind(prefix, 0) == 0) return lines;
    }
    std::exit(1);
  }
  int input_;
  FILE* output_;
};

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Nodes reported by the last "info ... nodes" line: what the search really did.
std::uint64_t nodesSearched(const std::vector<std::string>& lines) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    const auto at = it->find(" nodes ");
    if (at != std::string::npos) return std::strtoull(it->c_str() + at + 7, nullptr, 10);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: bench_engine_overhead <stockfish> [rounds]\n";
    return 2;
  }
  const std::string stockfish = argv[1];
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  const std::uint64_t nodes = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 300000;

  const auto dir = std::filesystem::temp_directory_path();
  Store store([dir]() -> Result<std::filesystem::path> { return dir; });
  EngineState engine(std::filesystem::path(stockfish), EngineOptions{nodes});
  BackupWriter backup([dir]() -> Result<std::filesystem::path> { return dir; },
                      BackupWriter::systemClock());
  Commands commands(store, engine, backup);
  DirectEngine direct(stockfish);

  std::uint64_t hostNodes = 0, directNodes = 0;
  auto viaHost = [&](const std::string& fen) {
    auto result = commands.run("engine_analyze", {{"fen", fen}, {"depth", 13}, {"multipv", 3}});
    if (!result) {
      std::cerr << result.error() << "\n";
      std::exit(1);
    }
    hostNodes += nodesSearched(result.value().get<std::vector<std::string>>());
  };
  auto viaDirect = [&](const std::string& fen) {
    directNodes += nodesSearched(direct.search(fen, nodes));
  };
  // Start-up and the first search of each engine are not what is compared.
  viaHost(kPositions[0]);
  viaDirect(kPositions[0]);
  hostNodes = directNodes = 0;

  Clock::duration hostTime{}, directTime{};
  for (int r = 0; r < rounds; ++r) {
    for (std::size_t i = 0; i < kPositions.size(); ++i) {
      const bool hostFirst = (r + i) % 2 == 0;
      for (int k = 0; k < 2; ++k) {
        const auto start = Clock::now();
        if ((k == 0) == hostFirst) {
          viaHost(kPositions[i]);
          hostTime += Clock::now() - start;
        } else {
          viaDirect(kPositions[i]);
          directTime += Clock::now() - start;
        }
      }
    }
  }
  const int searches = rounds * static_cast<int>(kPositions.size());
  std::printf(
      "engine_analyze: %d searches of %llu nodes each, host %.3f s (%.0f nodes/search), "
      "direct %.3f s (%.0f nodes/search), ratio %.3f\n",
      searches, static_cast<unsigned long long>(nodes), seconds(hostTime),
      static_cast<double>(hostNodes) / searches, seconds(directTime),
      static_cast<double>(directNodes) / searches, seconds(hostTime) / seconds(directTime));
  return 0;
}
