/*
 * Spawns a program without a shell, with standard input and output on /dev/null and error output
 * going into a pipe. The caller blocks until that pipe reaches end of file and the child has
 * exited. Any exit other than a normal 0 becomes a failure carrying the captured text.
 */
#include "run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace pawnforge {

namespace {

constexpr std::size_t kMaxErrorText = 4096;

std::string readAll(int fd) {
  std::string text;
  char buffer[1024];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Reading goes on past the cap so the child never stalls on a full pipe, but text stops
    // growing only once it reaches 4096 bytes. For example, 4000 bytes followed by a 1024-byte
    // read keeps 5024 bytes.
    if (text.size() < kMaxErrorText) text.append(buffer, static_cast<std::size_t>(n));
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

Result<Done> runProgram(const std::vector<std::string>& args) {
  int errPipe[2];
  // O_CLOEXEC keeps both ends out of the child, except the write end that dup2 places on
  // descriptor 2.
  if (pipe2(errPipe, O_CLOEXEC) != 0) return systemFailure(errno);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // nothing else of ours leaks in

  std::vector<char*> argv;
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end must close before reading, or readAll would never see end
  // of file.
  close(errPipe[1]);
  if (spawned != 0) {
    close(errPipe[0]);
    return fail(args[0] + " : " + systemFailure(spawned).text);
  }
  const std::string errors = readAll(errPipe[0]);
  close(errPipe[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Done{};
  return fail(args[0] + " a échoué" + (errors.empty() ? std::string() : " : " + errors));
}

}  // namespace pawnforge
