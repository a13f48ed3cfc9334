#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "result.h"

namespace pawnforge {

// Writes backup documents into "{documents}/PawnForge/Sauvegardes".
class BackupWriter {
 public:
  using FolderResolver = std::function<Result<std::filesystem::path>()>;
  using Clock = std::function<Result<std::int64_t>()>;  // whole seconds since 1970

  BackupWriter(FolderResolver documents, Clock clock)
      : documents_(std::move(documents)), clock_(std::move(clock)) {}

  // Returns the full path of "pawnforge-sauvegarde-{seconds}.json", written as given.
  Result<std::string> exportBackup(std::string_view contents) const;

  static Clock systemClock();

 private:
  FolderResolver documents_;
  Clock clock_;
};

}  // namespace pawnforge
