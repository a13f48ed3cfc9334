// A scripted UCI engine for the session tests. It is started as "{dir}/stockfish" (a link), reads
// its behaviour from "{dir}/mode" and appends every line it receives to "{dir}/received.log" and
// its process id to "{dir}/starts.log".
//   normal      answers like an engine, with extra lines around the awaited replies
//   gate        like normal, but holds "go" until "{dir}/release" exists
//   exit_on_go  ends without a word when asked to search
//   bad_utf8    answers "go" with bytes that are not UTF-8
//   exit_at_start  ends before reading anything
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

int main(int, char** argv) {
  const fs::path dir = fs::path(argv[0]).parent_path();
  std::string mode = "normal";
  if (std::ifstream file{dir / "mode"}) std::getline(file, mode);
  std::ofstream(dir / "starts.log", std::ios::app) << getpid() << "\n";
  if (mode == "exit_at_start") return 0;

  std::ofstream log(dir / "received.log", std::ios::app);
  for (std::string line; std::getline(std::cin, line);) {
    log << line << "\n" << std::flush;
    if (line == "uci") {
      std::cout << "id name FakeUci\nid author tests\nuciok\n" << std::flush;
    } else if (line == "isready") {
      std::cout << "info string before ready\nreadyok\n" << std::flush;
    } else if (line.starts_with("go")) {
      if (mode == "exit_on_go") return 0;
      if (mode == "bad_utf8") {
        std::cout << "info string \xff\xfe\n" << std::flush;
        continue;
      }
      if (mode == "gate")
        while (!fs::exists(dir / "release"))
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::cout << "info depth 1 seldepth 1 multipv 1 score cp 10 nodes 20 pv e2e4\n"
                << "  info string padded\t \r\n"
                << "bestmove e2e4 ponder e7e5\n"
                << "info string after bestmove\n"
                << std::flush;
    }
  }
  return 0;
}
