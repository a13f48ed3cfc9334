/*
 * Places backup files in the Sauvegardes folder under documents, named by the clock's whole
 * seconds. exportBackup overwrites that second's single file through replaceFile. exportAutomatic
 * starts numbering above every automatic backup of the same second, lets createFile claim the
 * first free name from there, then prunes down to the newest kAutomaticKept. autoRank is the one
 * parser of automatic names, used both to number and to sort; manual backup names never match it,
 * so pruning leaves them alone.
 */
#include "backup.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "atomic_file.h"

namespace pawnforge {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "pawnforge-sauvegarde-";
constexpr std::string_view kAutoPrefix = "pawnforge-sauvegarde-auto-";
constexpr std::string_view kSuffix = ".json";

std::string autoName(std::int64_t seconds, unsigned n) {
  std::string name = std::string(kAutoPrefix) + std::to_string(seconds);
  // The first file of a second has no "-n" part; autoRank reads such a name back as n = 1.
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
    // Rejects a trailing "-" with no digits, anything after the number, and a number too large for
    // unsigned.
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
  // Example: "…-auto-100.json" and "…-auto-100-3.json" give ranks 1 and 3, so this returns 4 for
  // second 100.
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
  // Descending on (seconds, n): the newest automatic backup comes first, and within one second the
  // highest number first.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a > b; });
  // `fresh` is not in `found`, so kept - 1 others survive: with kAutomaticKept 5, the four newest
  // stay beside the new file and the rest are removed, errors ignored.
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

void BackupWriter::removeStaleTemporaries(std::chrono::seconds age) const {
  auto documents = documents_();
  // A folder that cannot be resolved, or does not exist, leaves nothing to remove; no folder is
  // created here.
  if (documents)
    pawnforge::removeStaleTemporaries(documents.value() / "PawnForge" / "Sauvegardes", age);
}

Result<fs::path> BackupWriter::folder() const {
  auto documents = documents_();
  if (!documents) return documents.failure();
  const fs::path folder = documents.value() / "PawnForge" / "Sauvegardes";
  std::error_code ec;
  // Resolved and created again on every export, so a folder removed meanwhile comes back.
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
  if (auto written = replaceFile(file, contents); !written) return written.failure();
  return file.string();
}

Result<std::string> BackupWriter::exportAutomatic(std::string_view contents) const {
  auto dir = folder();
  if (!dir) return dir.failure();
  auto seconds = clock_();
  if (!seconds) return seconds.failure();
  auto file = createFile(
      dir.value(), [&](unsigned n) { return autoName(seconds.value(), n); },
      firstFreeNumber(dir.value(), seconds.value()), contents);
  if (!file) return file.failure();
  pruneAutomatic(dir.value(), file.value(), kAutomaticKept);
  return file.value().string();
}

}  // namespace pawnforge
