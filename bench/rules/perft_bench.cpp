// Perft speed of the server's rules against Stockfish's "go perft" on the same positions.
// Both count single-threaded with bulk counting at the last ply; the ratio is ours / Stockfish's
// time, each the best of several rounds, with node counts checked first.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "chess/position.h"

using Clock = std::chrono::steady_clock;

namespace {

class Engine {
 public:
  explicit Engine(const char* path) {
    int in[2], out[2];
    // Either pipe failing ends the program with status 2 before anything is forked.
    if (pipe(in) || pipe(out)) std::exit(2);
    pid_ = fork();
    // In the child, the pipe ends become stdin and stdout before exec, and 127 is the exit status
    // if the exec fails.
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      execl(path, path, static_cast<char*>(nullptr));
      _exit(127);
    }
    // The parent closes the child's ends so that reading from_ sees end of output once the engine
    // exits.
    close(in[0]);
    close(out[1]);
    to_ = fdopen(in[1], "w");
    from_ = fdopen(out[0], "r");
  }
  // Sends quit and closes both streams before waitpid, so the child can exit and be reaped.
  ~Engine() {
    send("quit");
    fclose(to_);
    fclose(from_);
    waitpid(pid_, nullptr, 0);
  }
  void send(const std::string& line) {
    std::fprintf(to_, "%s\n", line.c_str());
    // The flush is needed: without it a command could stay in the stdio buffer while until()
    // blocks waiting for its answer.
    std::fflush(to_);
  }
  // Reads until a line starting with `prefix`; returns it (empty on end of output).
  std::string until(const std::string& prefix) {
    // A line longer than 1023 bytes comes back in pieces, and each piece is tested as if it
    // started a line.
    char buf[1024];
    while (std::fgets(buf, sizeof buf, from_))
      if (std::string(buf).rfind(prefix, 0) == 0) return buf;
    return {};
  }

 private:
  pid_t pid_ = -1;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
};

struct Case {
  const char* name;
  const char* fen;
  int depth;
};

}  // namespace

int main(int argc, char** argv) {
  const char* stockfish = argc > 1 ? argv[1] : "/usr/games/stockfish";
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  const Case cases[] = {
      {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6},
      {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5},
      {"position3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 7},
  };
  Engine engine(stockfish);
  engine.send("uci");
  engine.until("uciok");
  std::printf("%-10s %5s %12s %10s %10s %12s %12s %7s\n", "position", "depth", "nodes", "ours s",
              "sf s", "ours Mn/s", "sf Mn/s", "ratio");
  // Holds the product of each case's ratio, so the mean printed at the end is geometric.
  double ratioProduct = 1;
  int failures = 0;
  for (const Case& c : cases) {
    const auto pos = pf::chess::Position::fromFen(c.fen);
    // Times start huge so the first round's measurement always replaces them through std::min.
    double ours = 1e9, theirs = 1e9;
    std::uint64_t ourNodes = 0, theirNodes = 0;
    for (int r = 0; r < rounds; ++r) {
      const auto t0 = Clock::now();
      // Each round overwrites the count, so the last round's count is the one compared with
      // Stockfish.
      ourNodes = pos->perft(c.depth);
      ours = std::min(ours, std::chrono::duration<double>(Clock::now() - t0).count());

      engine.send(std::string("position fen ") + c.fen);
      // Waiting for readyok means the position has been set up before t1, so only the perft itself
      // is timed.
      engine.send("isready");
      engine.until("readyok");
      const auto t1 = Clock::now();
      engine.send("go perft " + std::to_string(c.depth));
      const std::string line = engine.until("Nodes searched");
      theirs = std::min(theirs, std::chrono::duration<double>(Clock::now() - t1).count());
      // The count is parsed from the text after the colon of the "Nodes searched" line.
      theirNodes = std::strtoull(line.c_str() + line.find(':') + 1, nullptr, 10);
    }
    // A mismatched case is reported and left out of the product; any mismatch ends the run with
    // status 1 before the mean is printed.
    if (ourNodes != theirNodes) {
      std::printf("%-10s node counts differ: ours %llu, Stockfish %llu\n", c.name,
                  static_cast<unsigned long long>(ourNodes),
                  static_cast<unsigned long long>(theirNodes));
      ++failures;
      continue;
    }
    const double ratio = ours / theirs;
    ratioProduct *= ratio;
    std::printf("%-10s %5d %12llu %10.3f %10.3f %12.1f %12.1f %6.2fx\n", c.name, c.depth,
                static_cast<unsigned long long>(ourNodes), ours, theirs,
                static_cast<double>(ourNodes) / ours / 1e6,
                static_cast<double>(theirNodes) / theirs / 1e6, ratio);
  }
  if (failures) return 1;
  // The exponent matches the three cases: ratios 2, 4 and 1 give a product of 8 and a mean of 2.
  std::printf("perft time ratio, rules / Stockfish (geometric mean): %.2fx\n",
              std::pow(ratioProduct, 1.0 / 3));
  return 0;
}
