#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "poisonable_mutex.h"
#include "result.h"

namespace pawnforge {

inline constexpr const char* kInvalidKey = "Clé de stockage invalide";

// 1 to 64 of [a-z0-9_]: such a key can never name another key's file or leave the folder.
bool isValidStoreKey(std::string_view key);

// One JSON document per key, "{key}.json", replaced atomically by each write.
class Store {
 public:
  // Resolved again on every call, as the environment may name it differently over time.
  using FolderResolver = std::function<Result<std::filesystem::path>()>;

  explicit Store(FolderResolver folder) : folder_(std::move(folder)) {}

  // The stored text, or nothing when there is no such document. Takes no lock, creates nothing.
  Result<std::optional<std::string>> read(std::string_view key) const;

  // Writes a temporary file of its own beside "{key}.json", flushes it, renames it over
  // "{key}.json" and flushes the folder, so a crash leaves either the whole old text or the
  // whole new one, whoever else writes the same key. A failed write removes its temporary file.
  Result<Done> write(std::string_view key, std::string_view contents);

  // Replaces "{key}.json" with what `change` makes of its current text (nothing when there is
  // no such document), read and written under the same lock and in the same way as `write`:
  // no other write of this process comes in between. A document that cannot be read, or a
  // failed change, leaves the file as it was.
  using Change = std::function<Result<std::string>(const std::optional<std::string>& current)>;
  Result<Done> update(std::string_view key, const Change& change);

 private:
  Result<std::optional<std::string>> readIn(const std::filesystem::path& folder,
                                            std::string_view key) const;
  Result<Done> replace(const std::filesystem::path& folder, std::string_view key,
                       std::string_view contents);

  FolderResolver folder_;
  PoisonableMutex lock_;  // StoreLock: serialises this process's writes
};

}  // namespace pawnforge
