#include "engine_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "child_env.h"
#include "utf8.h"

namespace pawnforge {

namespace {

constexpr std::uint32_t kMaxDepth = 22;
constexpr std::uint32_t kMaxMultiPv = 6;
constexpr std::size_t kMaxFenBytes = 100;

struct Pipe {
  int read = -1;
  int write = -1;
};

Result<Pipe> makePipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return systemFailure(errno);
  return Pipe{fds[0], fds[1]};
}

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

bool isAcceptableFen(std::string_view fen) {
  if (fen.size() > kMaxFenBytes) return false;
  for (std::size_t i = 0; i < fen.size(); ++i) {
    const auto b = static_cast<unsigned char>(fen[i]);
    if (b < 0x20 || b == 0x7F) return false;
    // U+0080..U+009F are encoded as C2 80..C2 9F.
    if (b == 0xC2 && i + 1 < fen.size()) {
      const auto next = static_cast<unsigned char>(fen[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return false;
    }
  }
  return true;
}

std::uint32_t clampDepth(std::uint32_t depth) {
  return depth == 0 ? 1 : (depth > kMaxDepth ? kMaxDepth : depth);
}

std::uint32_t clampMultiPv(std::uint32_t multipv) {
  return multipv == 0 ? 1 : (multipv > kMaxMultiPv ? kMaxMultiPv : multipv);
}

Result<std::unique_ptr<EngineSession>> EngineSession::start(const std::filesystem::path& engine,
                                                            std::uint32_t threads,
                                                            std::uint32_t hashMb) {
  auto toEngine = makePipe();
  if (!toEngine) return toEngine.failure();
  auto fromEngine = makePipe();
  if (!fromEngine) {
    ::close(toEngine.value().read), ::close(toEngine.value().write);
    return fromEngine.failure();
  }
  Pipe in = toEngine.value(), out = fromEngine.value();

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Libraries of the window (GTK, WebKit) open descriptors without close-on-exec: the engine
  // gets its three pipes and nothing else, so it can never keep one of ours alive.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  std::string path = engine.string();
  char* argv[] = {path.data(), nullptr};
  pid_t pid = -1;
  ChildEnvironment env;  // the user's, without what the host set for its web process
  const int err = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  closeFd(in.read);
  closeFd(out.write);
  if (err != 0) {
    closeFd(in.write);
    closeFd(out.read);
    return fail("Stockfish introuvable (" + path + ") : " + systemFailure(err).text);
  }

  std::unique_ptr<EngineSession> session(new EngineSession(pid, in.write, out.read));
  if (auto sent = session->sendLine("uci"); !sent) return sent.failure();
  if (auto replies = session->readUntil("uciok"); !replies) return replies.failure();
  for (const std::string& line : {"setoption name Threads value " + std::to_string(threads),
                                  "setoption name Hash value " + std::to_string(hashMb)}) {
    if (auto sent = session->sendLine(line); !sent) return sent.failure();
  }
  return session;
}

EngineSession::~EngineSession() {
  ::kill(pid_, SIGKILL);
  closeFd(input_);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  closeFd(output_);
}

Result<Done> EngineSession::sendLine(std::string_view text) {
  std::string line(text);
  line += '\n';
  std::string_view rest(line);
  while (!rest.empty()) {
    const ssize_t n = ::write(input_, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    // A closed pipe is an engine that ended, whether it died before or after its last line.
    if (n < 0 && errno == EPIPE) return fail(kEngineStopped);
    if (n < 0) return systemFailure(errno);
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  return Done{};
}

Result<std::vector<std::string>> EngineSession::readUntil(std::string_view prefix) {
  std::vector<std::string> lines;
  std::string raw;
  for (;;) {
    switch (reader_.next(raw)) {
      case LineReader::Status::End:
        return fail(kEngineStopped);
      case LineReader::Status::Error:
        return systemFailure(errno);
      case LineReader::Status::Line:
        break;
    }
    if (!isValidUtf8(raw)) return fail(kInvalidUtf8);
    std::string_view line = trimUnicodeSpace(raw);
    lines.emplace_back(line);
    if (line.starts_with(prefix)) return lines;
  }
}

Result<Done> EngineSession::prepare(std::string_view fen, std::uint32_t multipv, bool fresh) {
  if (!isAcceptableFen(fen)) return fail(kInvalidFen);
  const std::string setMultiPv =
      "setoption name MultiPV value " + std::to_string(clampMultiPv(multipv));
  if (auto sent = sendLine(setMultiPv); !sent) return sent;
  if (fresh) {
    if (auto sent = sendLine("ucinewgame"); !sent) return sent;
  }
  if (auto sent = sendLine("isready"); !sent) return sent;
  if (auto replies = readUntil("readyok"); !replies) return replies.failure();
  return sendLine("position fen " + std::string(fen));
}

Result<Done> EngineSession::go(std::uint32_t depth, std::uint64_t fixedNodes) {
  if (fixedNodes > 0) return sendLine("go nodes " + std::to_string(fixedNodes));
  return sendLine("go depth " + std::to_string(clampDepth(depth)) + " movetime 8000");
}

}  // namespace pawnforge
