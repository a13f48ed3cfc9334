#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "library_db.h"
#include "poisonable_mutex.h"
#include "result.h"

namespace pawnforge {

// Temporary files a crash left behind are removed at start once this old.
inline constexpr std::chrono::seconds kStaleTemporaryAge{24 * 60 * 60};

inline constexpr const char* kInvalidKey = "Clé de stockage invalide";
inline constexpr const char* kLibraryOnly =
    "Opération réservée à la bibliothèque de parties (pawnforge_saved_games_v1)";

// 1 to 64 of [a-z0-9_]: such a key can never name another key's file or leave the folder.
bool isValidStoreKey(std::string_view key);

// One JSON document per key, "{key}.json", replaced atomically by each write; the saved-games
// list (kSavedGamesKey) lives in the folder's SQLite database instead (LibraryDb), read and
// written as the same JSON array text.
class Store {
 public:
  // Resolved again on every call, as the environment may name it differently over time.
  using FolderResolver = std::function<Result<std::filesystem::path>()>;

  explicit Store(FolderResolver folder) : folder_(std::move(folder)) {}

  // The stored text, or nothing when there is no such document. Only a missing file counts as
  // no document: any other failure to read (permission, I/O) is an error. Takes no lock and
  // creates nothing.
  Result<std::optional<std::string>> read(std::string_view key) const;

  // Writes a temporary file of its own beside "{key}.json", flushes it, renames it over
  // "{key}.json" and flushes the folder, so a crash leaves either the whole old text or the
  // whole new one, whoever else writes the same key. A failed write removes its temporary file.
  // The saved-games key takes a JSON array of objects and replaces its rows in one transaction.
  Result<Done> write(std::string_view key, std::string_view contents);

  // The saved-games list only: merges `records` (a JSON array of objects) into it, or removes
  // the records of `id`; see LibraryDb.
  Result<Done> upsertRecords(std::string_view key, std::string_view records, std::uint32_t cap);
  Result<Done> deleteRecords(std::string_view key, std::string_view id);

  // Removes this program's temporary files older than `age` from the folder (see
  // removeStaleTemporaries).
  void removeStaleTemporaries(std::chrono::seconds age) const;

  // The folder as it resolves now.
  Result<std::filesystem::path> folder() const { return folder_(); }

 private:
  FolderResolver folder_;
  PoisonableMutex lock_;  // StoreLock: serialises this process's writes
  mutable LibraryDb library_;
};

}  // namespace pawnforge
