/*
 * Replaces the running process image with `program` through execv, which passes on the current
 * environment. Every descriptor from 3 upward is marked close-on-exec first, so only standard
 * input, output and error carry over.
 */
#include "restart.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace pawnforge {

namespace {

void closeOnExecFrom(int first) {
  // This only sets the close-on-exec flag, so the descriptors stay usable here if execv then
  // fails.
  if (syscall(SYS_close_range, first, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  // Kernels before 5.11: mark the open descriptors one by one.
  const long last = sysconf(_SC_OPEN_MAX);
  // When sysconf reports no limit, descriptors up to 1023 are scanned.
  for (int fd = first; fd < (last > 0 ? last : 1024); ++fd) {
    const int flags = fcntl(fd, F_GETFD);
    if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
}

}  // namespace

Failure restartProcess(const std::filesystem::path& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  // With empty `args`, the program's path becomes argv[0].
  if (argv.empty()) argv.push_back(const_cast<char*>(program.c_str()));
  argv.push_back(nullptr);
  closeOnExecFrom(3);
  execv(program.c_str(), argv.data());
  return fail("Redémarrage impossible de " + program.string() + " : " + systemFailure(errno).text);
}

}  // namespace pawnforge
