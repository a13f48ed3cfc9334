/*
 * Starts a program with its standard input and output on two pipes and exchanges
 * newline-terminated text with it. start makes both pipes, spawns the child with one end of each
 * on descriptors 0 and 1, and keeps only the other ends. writeLine and readLine then work on those
 * ends, and readLine keeps any bytes past the first line feed in pending_ for the next call. kill,
 * which the destructor also runs, closes both ends and then kills and reaps the child.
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
#include <mutex>

namespace pf::engine {

namespace {

// A broken engine pipe must surface as EPIPE, not end the program.
void ignoreSigpipe() {
  // call_once makes sure the signal disposition is set only once, even when several threads start
  // engines at the same moment.
  static std::once_flag once;
  std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

}  // namespace

ChildProcess::Started ChildProcess::start(const std::string& path, char* const* env) {
  ignoreSigpipe();
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return {nullptr, errno};
  if (::pipe2(out, O_CLOEXEC) != 0) {
    const int e = errno;
    ::close(in[0]);
    ::close(in[1]);
    return {nullptr, e};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies made on descriptors 0 and 1 do not have close-on-exec set, so the child keeps them,
  // while the original pipe descriptors close when the program is executed.
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Closes every descriptor above standard error in the child, so nothing else the parent has open
  // reaches the engine.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  std::string program = path;
  char* argv[] = {program.data(), nullptr};
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, env);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  if (rc != 0) {
    ::close(in[1]);
    ::close(out[0]);
    // posix_spawn returns its error number instead of setting errno.
    return {nullptr, rc};
  }
  return {std::unique_ptr<ChildProcess>(new ChildProcess(pid, in[1], out[0])), 0};
}

ChildProcess::~ChildProcess() {
  kill();
}

int ChildProcess::writeLine(std::string_view text) {
  if (toChild_ < 0) return EPIPE;
  std::string line(text);
  line.push_back('\n');
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(toChild_, line.data() + done, line.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

ChildProcess::Read ChildProcess::readLine(std::string& line, Clock::time_point deadline) {
  for (;;) {
    // A single read can bring in several lines, so lines already in the buffer are handed out
    // before the pipe is polled again.
    if (const auto nl = pending_.find('\n'); nl != std::string::npos) {
      line.assign(pending_, 0, nl);
      pending_.erase(0, nl + 1);
      return Read::Line;
    }
    if (fromChild_ < 0) return Read::Closed;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return Read::Timeout;
    pollfd pfd{fromChild_, POLLIN, 0};
    // Each wait is capped at 60 s and the time left is worked out again on every pass; a 90 s
    // deadline waits 60 s, then 30 s.
    const int ready = ::poll(&pfd, 1, static_cast<int>(std::min<long long>(left.count(), 60000)));
    if (ready < 0 && errno != EINTR) return error_ = errno, Read::Failed;
    if (ready <= 0) continue;
    char buf[8192];
    const ssize_t n = ::read(fromChild_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return error_ = errno, Read::Failed;
    // At end of file, an unterminated last line is returned once, and the call after it returns
    // Closed.
    if (n == 0) {
      ::close(fromChild_);
      fromChild_ = -1;
      if (pending_.empty()) return Read::Closed;
      line = std::move(pending_);
      pending_.clear();
      return Read::Line;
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
    // waitpid is retried when interrupted, so the killed child is always reaped.
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
}

}  // namespace pf::engine
