// A scripted UCI engine for the session tests. It is started as "{dir}/stockfish" (a link), reads
// its behaviour from "{dir}/mode" and appends every line it receives to "{dir}/received.log" and
// its process id to "{dir}/starts.log".
//   normal      answers like an engine, with extra lines around the awaited replies
//   gate        like normal, but holds "go" until "{dir}/release" exists or "stop" arrives
//   gate_ready  like normal, but holds "readyok" until "{dir}/release" exists
//   exit_on_go  ends without a word when asked to search
//   bad_utf8    answers "go" with bytes that are not UTF-8
//   exit_at_start  ends before reading anything
#include <poll.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Lines of standard input, with a wait that can give up so a held search can look around.
class Input {
 public:
  enum class Status { Line, Quiet, End };

  Status next(std::string& line, int timeoutMs) {
    for (;;) {
      if (const auto lf = pending_.find('\n'); lf != std::string::npos) {
        line = pending_.substr(0, lf);
        pending_.erase(0, lf + 1);
        return Status::Line;
      }
      pollfd in{STDIN_FILENO, POLLIN, 0};
      if (::poll(&in, 1, timeoutMs) == 0) return Status::Quiet;
      char buffer[4096];
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n <= 0) return Status::End;
      pending_.append(buffer, static_cast<std::size_t>(n));
    }
  }

 private:
  std::string pending_;
};

void answerSearch() {
  std::cout << "info depth 1 seldepth 1 multipv 1 score cp 10 nodes 20 pv e2e4\n"
            << "  info string padded\t \r\n"
            << "bestmove e2e4 ponder e7e5\n"
            << "info string after bestmove\n"
            << std::flush;
}

}  // namespace

int main(int, char** argv) {
  const fs::path dir = fs::path(argv[0]).parent_path();
  std::string mode = "normal";
  if (std::ifstream file{dir / "mode"}) std::getline(file, mode);
  std::ofstream(dir / "starts.log", std::ios::app) << getpid() << "\n";
  if (mode == "exit_at_start") return 0;

  std::ofstream log(dir / "received.log", std::ios::app);
  Input input;
  std::string line;
  while (input.next(line, -1) == Input::Status::Line) {
    log << line << "\n" << std::flush;
    if (line == "uci") {
      std::cout << "id name FakeUci\nid author tests\nuciok\n" << std::flush;
    } else if (line == "isready") {
      if (mode == "gate_ready")
        while (!fs::exists(dir / "release"))
          if (input.next(line, 10) == Input::Status::End) return 0;
      std::cout << "info string before ready\nreadyok\n" << std::flush;
    } else if (line.starts_with("go")) {
      if (mode == "exit_on_go") return 0;
      if (mode == "bad_utf8") {
        std::cout << "info string \xff\xfe\n" << std::flush;
        continue;
      }
      // Held: a "stop" ends the search early, as a real engine's would.
      while (mode == "gate" && !fs::exists(dir / "release")) {
        const auto status = input.next(line, 10);
        if (status == Input::Status::End) return 0;
        if (status != Input::Status::Line) continue;
        log << line << "\n" << std::flush;
        if (line == "stop") break;
      }
      answerSearch();
    }
  }
  return 0;
}
