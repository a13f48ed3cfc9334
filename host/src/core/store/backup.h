#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "result.h"

namespace pawnforge {

// Writes backup documents into "{documents}/PawnForge/Sauvegardes". A file appears under its
// final name whole or not at all: the text goes to a temporary file of that folder, is flushed
// to the disk, then renamed.
class BackupWriter {
 public:
  using FolderResolver = std::function<Result<std::filesystem::path>()>;
  using Clock = std::function<Result<std::int64_t>()>;  // whole seconds since 1970

  // Automatic backups kept in the folder; older ones are removed after each new one.
  static constexpr int kAutomaticKept = 5;

  BackupWriter(FolderResolver documents, Clock clock)
      : documents_(std::move(documents)), clock_(std::move(clock)) {}

  // "pawnforge-sauvegarde-{seconds}.json"; a second export within the same second replaces the
  // first. Returns the full path.
  Result<std::string> exportBackup(std::string_view contents) const;

  // "pawnforge-sauvegarde-auto-{seconds}.json", or "…-{seconds}-{n}.json" when that name is
  // taken: never replaces a file. Then keeps only the newest kAutomaticKept automatic backups.
  Result<std::string> exportAutomatic(std::string_view contents) const;

  // Removes this program's temporary files older than `age` from the backup folder, if any.
  void removeStaleTemporaries(std::chrono::seconds age) const;

  static Clock systemClock();

 private:
  Result<std::filesystem::path> folder() const;

  FolderResolver documents_;
  Clock clock_;
};

}  // namespace pawnforge
