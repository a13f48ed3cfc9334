/*
 * Reads a whole file and writes a whole byte range through raw POSIX calls, retrying reads and
 * writes that a signal interrupted.
 */
#include "files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace pawnforge {

namespace fs = std::filesystem;

Result<std::string> readWholeFile(const fs::path& file) {
  // O_CLOEXEC keeps the descriptor out of processes started by exec.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return systemFailure(errno);
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // errno is saved first because close may overwrite it.
      const int err = errno;
      ::close(fd);
      return systemFailure(err);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

Result<Done> writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return systemFailure(errno);
    // A short write only advances the view; the loop writes the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return Done{};
}

}  // namespace pawnforge
