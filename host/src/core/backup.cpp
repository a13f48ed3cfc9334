#include "backup.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace pawnforge {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "pawnforge-sauvegarde-";
constexpr std::string_view kAutoPrefix = "pawnforge-sauvegarde-auto-";
constexpr std::string_view kSuffix = ".json";

std::atomic<unsigned> tempCounter{0};

Result<Done> writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return systemFailure(errno);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return Done{};
}

// A hidden file of its own in `folder` holding `contents`, flushed to the disk. Exports may run
// side by side on the worker pool, so no two of them ever share a temporary file.
Result<fs::path> writeTemporary(const fs::path& folder, std::string_view contents) {
  for (;;) {
    const fs::path tmp = folder / (".pawnforge-" + std::to_string(::getpid()) + "-" +
                                   std::to_string(tempCounter++) + ".tmp");
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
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

// Moves `from` to `to` unless `to` exists; false with errno EEXIST when it does.
bool renameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without the flag: a hard link fails the same way on an existing name.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

std::string autoName(std::int64_t seconds, unsigned n) {
  std::string name = std::string(kAutoPrefix) + std::to_string(seconds);
  if (n > 1) name += "-" + std::to_string(n);
  return name + std::string(kSuffix);
}

// (seconds, n) of an automatic backup's file name; nothing for any other name.
std::optional<std::pair<std::int64_t, unsigned>> autoRank(std::string_view name) {
  if (!name.starts_with(kAutoPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
  name.remove_prefix(kAutoPrefix.size());
  name.remove_suffix(kSuffix.size());
  std::int64_t seconds = 0;
  unsigned n = 1;
  const char* end = name.data() + name.size();
  auto [p, ec] = std::from_chars(name.data(), end, seconds);
  if (ec != std::errc() || p == name.data()) return std::nullopt;
  if (p != end) {
    if (*p != '-') return std::nullopt;
    auto [q, ec2] = std::from_chars(p + 1, end, n);
    if (ec2 != std::errc() || q != end || q == p + 1) return std::nullopt;
  }
  return std::make_pair(seconds, n);
}

// The first number after every automatic backup of that second already in the folder, so a
// newer backup always ranks above the older ones, even after some of those were removed.
unsigned firstFreeNumber(const fs::path& folder, std::int64_t seconds) {
  unsigned last = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const auto rank = autoRank(entry.path().filename().string());
    if (rank && rank->first == seconds) last = std::max(last, rank->second);
  }
  return last + 1;
}

// Removes the oldest automatic backups beyond the newest `kept`, never `fresh`.
void pruneAutomatic(const fs::path& folder, const fs::path& fresh, int kept) {
  std::vector<std::pair<std::pair<std::int64_t, unsigned>, fs::path>> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const auto rank = autoRank(entry.path().filename().string());
    if (rank && entry.path() != fresh) found.emplace_back(*rank, entry.path());
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a > b; });
  for (std::size_t i = static_cast<std::size_t>(std::max(kept - 1, 0)); i < found.size(); ++i)
    fs::remove(found[i].second, ec);
}

}  // namespace

BackupWriter::Clock BackupWriter::systemClock() {
  return []() -> Result<std::int64_t> {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    if (seconds < 0) return fail("second time provided was later than self");
    return static_cast<std::int64_t>(seconds);
  };
}

Result<fs::path> BackupWriter::folder() const {
  auto documents = documents_();
  if (!documents) return documents.failure();
  const fs::path folder = documents.value() / "PawnForge" / "Sauvegardes";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail(ec.message());
  return folder;
}

Result<std::string> BackupWriter::exportBackup(std::string_view contents) const {
  auto dir = folder();
  if (!dir) return dir.failure();
  auto seconds = clock_();
  if (!seconds) return seconds.failure();
  const fs::path file =
      dir.value() / (std::string(kPrefix) + std::to_string(seconds.value()) + std::string(kSuffix));
  auto tmp = writeTemporary(dir.value(), contents);
  if (!tmp) return tmp.failure();
  if (::rename(tmp.value().c_str(), file.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.value().c_str());
    return systemFailure(err);
  }
  syncFolder(dir.value());
  return file.string();
}

Result<std::string> BackupWriter::exportAutomatic(std::string_view contents) const {
  auto dir = folder();
  if (!dir) return dir.failure();
  auto seconds = clock_();
  if (!seconds) return seconds.failure();
  auto tmp = writeTemporary(dir.value(), contents);
  if (!tmp) return tmp.failure();
  for (unsigned n = firstFreeNumber(dir.value(), seconds.value());; ++n) {
    const fs::path file = dir.value() / autoName(seconds.value(), n);
    if (renameNoReplace(tmp.value(), file)) {
      syncFolder(dir.value());
      pruneAutomatic(dir.value(), file, kAutomaticKept);
      return file.string();
    }
    if (errno != EEXIST) {
      const int err = errno;
      ::unlink(tmp.value().c_str());
      return systemFailure(err);
    }
  }
}

}  // namespace pawnforge
