/*
 * Descriptor-level I/O for the store. readWholeFile reads a file in one loop and records the
 * FileIdentity of the very descriptor it read, which can later be compared with identityOf for the
 * path's current file. writeAll is the loop that puts every byte down for writeTemporary.
 */
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pawnforge {

namespace fs = std::filesystem;

namespace {

FileIdentity identityFrom(const struct stat& info) {
  // Modification time folded into nanoseconds: 5 s and 20 ns give 5000000020.
  return {static_cast<unsigned long long>(info.st_dev),
          static_cast<unsigned long long>(info.st_ino),
          static_cast<unsigned long long>(info.st_size),
          static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

}  // namespace

std::optional<FileIdentity> identityOf(const fs::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return std::nullopt;
  return identityFrom(info);
}

Result<std::string> readWholeFile(const fs::path& file, FileIdentity* identity) {
  int error = 0;
  // The errno is dropped here; callers that need it use the three-argument form.
  return readWholeFile(file, identity, &error);
}

Result<std::string> readWholeFile(const fs::path& file, FileIdentity* identity, int* error) {
  *error = 0;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return systemFailure(*error);
  }
  // Read straight into a string of the file's size (a library can be 25 MB); a file that grows
  // meanwhile is read to its end all the same.
  struct stat info {};
  const bool known = ::fstat(fd, &info) == 0;
  if (identity) *identity = known ? identityFrom(info) : FileIdentity{};
  // One byte beyond the size lets the loop see end of file without growing: a 10-byte file gets 11
  // bytes, reads 10, then reads 0 and stops. An unknown or zero size starts at 64 KiB.
  std::string text(known && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : 65536,
                   '\0');
  std::size_t used = 0;
  for (;;) {
    // Doubles only when the file has grown past the size it reported.
    if (used == text.size()) text.resize(text.size() * 2);
    const ssize_t n = ::read(fd, text.data() + used, text.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = errno;
      ::close(fd);
      return systemFailure(*error);
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  ::close(fd);
  text.resize(used);
  return text;
}

Result<Done> writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return systemFailure(errno);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return Done{};
}

}  // namespace pawnforge
