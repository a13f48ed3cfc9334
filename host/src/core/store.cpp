#include "store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>

#include "files.h"
#include "utf8.h"

namespace pawnforge {

namespace fs = std::filesystem;

namespace {

// Every write gets a temporary file of its own, created exclusively: another process writing
// the same key (a second copy of the program) can never truncate or rename a file this one is
// still writing. Flushed before it is renamed, so a crash leaves the old text or the new one.
Result<fs::path> writeTemporary(const fs::path& folder, std::string_view key,
                                std::string_view contents) {
  static std::atomic<std::uint64_t> sequence{0};
  const std::string prefix = std::string(key) + "." + std::to_string(::getpid()) + "-";
  for (;;) {
    const fs::path tmp = folder / (prefix + std::to_string(++sequence) + ".tmp");
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;  // left behind by an earlier process of this id
    if (fd < 0) return systemFailure(errno);
    auto written = writeAll(fd, contents);
    if (written && ::fsync(fd) != 0) written = systemFailure(errno);
    if (::close(fd) != 0 && written) written = systemFailure(errno);
    if (!written) {
      ::unlink(tmp.c_str());
      return written.failure();
    }
    return tmp;
  }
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

Result<std::optional<std::string>> Store::readIn(const fs::path& folder,
                                                 std::string_view key) const {
  const fs::path file = folder / (std::string(key) + ".json");
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return std::optional<std::string>{};
  auto text = readWholeFile(file);
  if (!text) return text.failure();
  if (!isValidUtf8(text.value())) return fail(kInvalidUtf8);
  return std::optional<std::string>{std::move(text).value()};
}

Result<Done> Store::replace(const fs::path& folder, std::string_view key,
                            std::string_view contents) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail(ec.message());
  auto tmp = writeTemporary(folder, key, contents);
  if (!tmp) return tmp.failure();
  const fs::path target = folder / (std::string(key) + ".json");
  if (::rename(tmp.value().c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.value().c_str());
    return systemFailure(err);
  }
  syncFolder(folder);
  return Done{};
}

Result<std::optional<std::string>> Store::read(std::string_view key) const {
  auto folder = folder_();
  if (!folder) return folder.failure();
  if (!isValidStoreKey(key)) return fail(kInvalidKey);
  return readIn(folder.value(), key);
}

Result<Done> Store::write(std::string_view key, std::string_view contents) {
  auto guard = lock_.lock();
  if (!guard) return guard.failure();
  auto folder = folder_();
  if (!folder) return folder.failure();
  if (!isValidStoreKey(key)) return fail(kInvalidKey);
  return replace(folder.value(), key, contents);
}

Result<Done> Store::update(std::string_view key, const Change& change) {
  auto guard = lock_.lock();
  if (!guard) return guard.failure();
  auto folder = folder_();
  if (!folder) return folder.failure();
  if (!isValidStoreKey(key)) return fail(kInvalidKey);
  auto current = readIn(folder.value(), key);
  if (!current) return current.failure();
  auto next = change(current.value());
  if (!next) return next.failure();
  return replace(folder.value(), key, next.value());
}

}  // namespace pawnforge
