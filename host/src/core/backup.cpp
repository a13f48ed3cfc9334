#include "backup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace pawnforge {

namespace fs = std::filesystem;

BackupWriter::Clock BackupWriter::systemClock() {
  return []() -> Result<std::int64_t> {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    if (seconds < 0) return fail("second time provided was later than self");
    return static_cast<std::int64_t>(seconds);
  };
}

Result<std::string> BackupWriter::exportBackup(std::string_view contents) const {
  auto documents = documents_();
  if (!documents) return documents.failure();
  const fs::path folder = documents.value() / "PawnForge" / "Sauvegardes";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail(ec.message());
  auto seconds = clock_();
  if (!seconds) return seconds.failure();
  const fs::path file =
      folder / ("pawnforge-sauvegarde-" + std::to_string(seconds.value()) + ".json");
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return systemFailure(errno);
  while (!contents.empty()) {
    const ssize_t n = ::write(fd, contents.data(), contents.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      return systemFailure(err);
    }
    contents.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::close(fd) != 0) return systemFailure(errno);
  return file.string();
}

}  // namespace pawnforge
