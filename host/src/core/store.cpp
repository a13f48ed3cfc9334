#include "store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "utf8.h"

namespace pawnforge {

namespace fs = std::filesystem;

namespace {

Result<std::string> readWholeFile(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return systemFailure(errno);
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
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
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return Done{};
}

Result<Done> writeDurably(const fs::path& file, std::string_view contents) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return systemFailure(errno);
  auto written = writeAll(fd, contents);
  if (written && ::fsync(fd) != 0) written = systemFailure(errno);
  if (::close(fd) != 0 && written) written = systemFailure(errno);
  return written;
}

// Makes a finished rename survive a power cut; some file systems refuse, which changes nothing.
void syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool isValidStoreKey(std::string_view key) {
  if (key.empty() || key.size() > 64) return false;
  for (char c : key) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

Result<std::optional<std::string>> Store::read(std::string_view key) const {
  auto folder = folder_();
  if (!folder) return folder.failure();
  if (!isValidStoreKey(key)) return fail(kInvalidKey);
  const fs::path file = folder.value() / (std::string(key) + ".json");
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return std::optional<std::string>{};
  auto text = readWholeFile(file);
  if (!text) return text.failure();
  if (!isValidUtf8(text.value())) return fail(kInvalidUtf8);
  return std::optional<std::string>{std::move(text).value()};
}

Result<Done> Store::write(std::string_view key, std::string_view contents) {
  auto guard = lock_.lock();
  if (!guard) return guard.failure();
  auto folder = folder_();
  if (!folder) return folder.failure();
  if (!isValidStoreKey(key)) return fail(kInvalidKey);
  std::error_code ec;
  fs::create_directories(folder.value(), ec);
  if (ec) return fail(ec.message());
  const fs::path tmp = folder.value() / (std::string(key) + ".tmp");
  const fs::path target = folder.value() / (std::string(key) + ".json");
  if (auto written = writeDurably(tmp, contents); !written) return written;
  if (::rename(tmp.c_str(), target.c_str()) != 0) return systemFailure(errno);
  syncFolder(folder.value());
  return Done{};
}

}  // namespace pawnforge
