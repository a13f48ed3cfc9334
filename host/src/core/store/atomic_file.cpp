/*
 * Every whole-or-nothing file operation here starts the same way: writeTemporary makes a uniquely
 * named, flushed file in the target folder. replaceFile then renames that file over the target.
 * createFile and keepAside instead use renameNoReplace and move on to the next numbered name
 * whenever a name is taken. Each finished rename is followed by syncFolder. The pid together with
 * the process-wide sequence keeps temporary names distinct between threads and processes, and
 * isOwnTemporaryName recognises those names, so removeStaleTemporaries deletes only what a crash
 * left behind.
 */
#include "atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>

#include "files.h"

namespace pawnforge {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTempPrefix = ".pawnforge-";
constexpr std::string_view kTempSuffix = ".tmp";

// Shared by every thread of the process; the atomic increment gives each temporary file a
// different number.
std::atomic<std::uint64_t> sequence{0};

bool digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// "{digits}-{digits}"
bool pidAndNumber(std::string_view text) {
  const auto dash = text.find('-');
  return dash != std::string_view::npos && digits(text.substr(0, dash)) &&
         digits(text.substr(dash + 1));
}

// Moves `from` to `to` unless `to` exists; false with errno EEXIST when it does.
bool renameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Any other errno, EEXIST included, goes back to the caller as it is; only a system without
  // RENAME_NOREPLACE falls through to the link.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without the flag: a hard link fails the same way on an existing name.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

}  // namespace

Result<fs::path> writeTemporary(const fs::path& folder, std::string_view contents) {
  const std::string prefix = std::string(kTempPrefix) + std::to_string(::getpid()) + "-";
  for (;;) {
    // Example: pid 4321 and sequence 7 give ".pawnforge-4321-7.tmp" inside `folder`.
    const fs::path tmp = folder / (prefix + std::to_string(++sequence) + std::string(kTempSuffix));
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;  // left behind by an earlier process of this id
    if (fd < 0) return systemFailure(errno);
    auto written = writeAll(fd, contents);
    if (written && ::fsync(fd) != 0) written = systemFailure(errno);
    // close runs in every case, so the descriptor never stays open; its error counts only when
    // nothing failed before, which keeps the first cause.
    if (::close(fd) != 0 && written) written = systemFailure(errno);
    if (!written) {
      ::unlink(tmp.c_str());
      return written.failure();
    }
    return tmp;
  }
}

void syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

Result<Done> replaceFile(const fs::path& target, std::string_view contents) {
  const fs::path folder = target.parent_path();
  auto tmp = writeTemporary(folder, contents);
  if (!tmp) return tmp.failure();
  // rename replaces an existing target in one step; errno is saved first because unlink may change
  // it.
  if (::rename(tmp.value().c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.value().c_str());
    return systemFailure(err);
  }
  syncFolder(folder);
  return Done{};
}

Result<fs::path> createFile(const fs::path& folder,
                            const std::function<std::string(unsigned)>& nameFor,
                            unsigned firstNumber, std::string_view contents) {
  auto tmp = writeTemporary(folder, contents);
  if (!tmp) return tmp.failure();
  // One temporary file serves every attempt: a taken name (EEXIST) just moves on to the next
  // number, so the contents are written once.
  for (unsigned n = firstNumber;; ++n) {
    const fs::path file = folder / nameFor(n);
    if (renameNoReplace(tmp.value(), file)) {
      syncFolder(folder);
      return file;
    }
    if (errno != EEXIST) {
      const int err = errno;
      ::unlink(tmp.value().c_str());
      return systemFailure(err);
    }
  }
}

Result<fs::path> keepAside(const fs::path& file, std::string_view suffix) {
  for (unsigned n = 1;; ++n) {
    fs::path aside = file;
    // Example: "lib.json" with ".migrated" tries "lib.json.migrated", then "lib.json.migrated.2",
    // then ".3".
    aside += std::string(suffix) + (n > 1 ? "." + std::to_string(n) : "");
    if (renameNoReplace(file, aside)) {
      syncFolder(file.parent_path());
      return aside;
    }
    if (errno != EEXIST) return systemFailure(errno);
  }
}

bool isOwnTemporaryName(std::string_view name) {
  if (!name.ends_with(kTempSuffix)) return false;
  name.remove_suffix(kTempSuffix.size());
  // ".pawnforge-12-3.tmp" reaches here as ".pawnforge-12-3", and "12-3" passes pidAndNumber.
  if (name.starts_with(kTempPrefix)) return pidAndNumber(name.substr(kTempPrefix.size()));
  // Earlier versions: "{key}.{pid}-{n}.tmp", the key of [a-z0-9_].
  const auto dot = name.find('.');
  // A name starting with a dot, or with no dot at all, cannot have the older "{key}.{pid}-{n}"
  // form.
  if (dot == 0 || dot == std::string_view::npos) return false;
  for (char c : name.substr(0, dot))
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return pidAndNumber(name.substr(dot + 1));
}

int removeStaleTemporaries(const fs::path& folder, std::chrono::seconds age) {
  int removed = 0;
  const std::time_t now = std::time(nullptr);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (!isOwnTemporaryName(entry.path().filename().string())) continue;
    struct stat info {};
    // lstat: a link of that name is left alone, whatever it points to.
    if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    // Compared in whole seconds: a file last changed exactly `age` seconds ago is still kept.
    if (now - info.st_mtime <= age.count()) continue;  // maybe a write still under way
    if (::unlink(entry.path().c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace pawnforge
