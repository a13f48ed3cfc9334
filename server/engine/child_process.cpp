/*
 * Starts a program as a child whose standard input and output are two pipes, and exchanges
 * newline-terminated text with it. The constructor creates both pipes close-on-exec, has
 * posix_spawn duplicate the child's ends onto descriptors 0 and 1, and keeps only the parent's
 * ends. writeLine and readLine work on those ends, and readLine keeps partial reads in pending_
 * between calls. kill closes both pipes and reaps the process, and the destructor calls it.
 */
#include "engine/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>

extern char** environ;

namespace pf::server {

namespace {

// A broken engine pipe must surface as EPIPE, not end the server.
void ignoreSigpipe() {
  // call_once sets the process-wide disposition a single time, even when children start on several
  // threads at once.
  static std::once_flag once;
  std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

std::string_view trim(std::string_view s) {
  const char* ws = " \t\r\n\f\v";
  const auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

}  // namespace

ChildProcess::ChildProcess(const std::string& path) {
  ignoreSigpipe();
  int in[2], out[2];
  // The dup2 actions give the child copies on 0 and 1 without close-on-exec, while the original
  // descriptors close at exec.
  if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error(std::strerror(errno));
  if (::pipe2(out, O_CLOEXEC) != 0) {
    // errno is saved first because the close calls may overwrite it.
    const int e = errno;
    ::close(in[0]);
    ::close(in[1]);
    throw std::runtime_error(std::strerror(e));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The engine gets its three standard descriptors and nothing else: sockets opened by other
  // threads or libraries without close-on-exec (the listening socket among them) would
  // otherwise stay open, and bound, for as long as the engine lives.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  const int rc = ::posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, environ);
  // The child's ends are closed in the parent whether or not the spawn worked. If the parent kept
  // the write end of the output pipe, readLine would never see end of file.
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  if (rc != 0) {
    ::close(in[1]);
    ::close(out[0]);
    pid_ = -1;
    // posix_spawn returns the error number itself and does not set errno.
    throw std::runtime_error(std::strerror(rc));
  }
  toChild_ = in[1];
  fromChild_ = out[0];
}

ChildProcess::~ChildProcess() {
  kill();
}

bool ChildProcess::writeLine(std::string_view text) {
  // After kill the descriptor is -1, so a write fails instead of reaching a reused descriptor
  // number.
  if (toChild_ < 0) return false;
  std::string line(text);
  line.push_back('\n');
  std::size_t done = 0;
  // This loops because write may take only part of the buffer. EINTR retries; any other error,
  // such as EPIPE once the child is gone, returns false.
  while (done < line.size()) {
    const ssize_t n = ::write(toChild_, line.data() + done, line.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

ChildProcess::Read ChildProcess::readLine(std::string& line, Clock::time_point deadline) {
  for (;;) {
    if (const auto nl = pending_.find('\n'); nl != std::string::npos) {
      // The trimmed view is copied into `line` before erase changes the buffer it points into.
      line = trim(std::string_view(pending_).substr(0, nl));
      pending_.erase(0, nl + 1);
      return Read::Line;
    }
    if (fromChild_ < 0) return Read::Closed;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return Read::Timeout;
    pollfd pfd{fromChild_, POLLIN, 0};
    // Waits for the time left, capped at 60 s so the count fits an int. For a deadline 90 s away
    // it polls 60000 ms, loops, then polls the remaining 30 s.
    const int ready = ::poll(&pfd, 1, static_cast<int>(std::min<long long>(left.count(), 60000)));
    if (ready < 0 && errno != EINTR) return Read::Closed;
    // A spurious wakeup or an expired poll loops back. The next pass returns Timeout once no time
    // is left.
    if (ready <= 0) continue;
    char buf[8192];
    const ssize_t n = ::read(fromChild_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      // End of output: a last unterminated line still counts.
      if (!pending_.empty()) {
        line = trim(pending_);
        pending_.clear();
        ::close(fromChild_);
        // With the descriptor closed and pending_ empty, the next call returns Closed.
        fromChild_ = -1;
        return Read::Line;
      }
      return Read::Closed;
    }
    pending_.append(buf, static_cast<std::size_t>(n));
  }
}

void ChildProcess::kill() {
  if (toChild_ >= 0) ::close(toChild_);
  if (fromChild_ >= 0) ::close(fromChild_);
  toChild_ = fromChild_ = -1;
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    // SIGKILL cannot be caught, so waitpid returns promptly; it is retried on EINTR so the child
    // is reaped.
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    // Reset so that a second call, such as the destructor after an explicit kill, does nothing.
    pid_ = -1;
  }
}

}  // namespace pf::server
