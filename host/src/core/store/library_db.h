#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "files.h"
#include "record_split.h"
#include "result.h"

namespace pawnforge {

inline constexpr const char* kSavedGamesKey = "pawnforge_saved_games_v1";
inline constexpr const char* kLibraryDatabase = "pawnforge_saved_games_v1.sqlite3";

// The saved-games list as rows of one SQLite database in the store folder, one row per game:
// its id, its timestamp and its JSON text exactly as the page sent it. The list the page sees
// is the rows by timestamp, newest first, then by `position`: records merged in later get
// positions below every stored one, which is how the page's stable sort orders equal times.
//
// A library kept by an earlier version as "pawnforge_saved_games_v1.json" is imported in one
// transaction the first time the folder is used, then renamed "….json.migrated". A file that
// cannot be imported stays as it is, and every read and write of the library fails with a
// French notice until it can be.
class LibraryDb {
 public:
  // The whole list as a JSON array text; nothing when this folder never held a library.
  Result<std::optional<std::string>> read(const std::filesystem::path& folder);

  // The page's merge: `records` (a JSON array of objects) go first, stored rows with the id of
  // one of them go away, the list is ordered, then cut to `cap`. One transaction.
  Result<Done> upsert(const std::filesystem::path& folder, std::string_view records,
                      std::uint32_t cap);

  // Every record whose id is the text `id`; one transaction.
  Result<Done> remove(const std::filesystem::path& folder, std::string_view id);

  // The list replaced by `document` (a JSON array of objects: a restore, "delete all"), in one
  // transaction.
  Result<Done> replace(const std::filesystem::path& folder, std::string_view document);

 private:
  struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  using Connection = std::unique_ptr<sqlite3, Closer>;

  // The write connection for `folder`, the earlier library imported first. `create`: open the
  // database even when the folder has none yet.
  Result<sqlite3*> open(const std::filesystem::path& folder, bool create);

  std::mutex lock_;  // one write at a time in this process; SQLite orders them between processes
  Connection db_;
  std::filesystem::path dbFolder_;
  // The earlier library that could not be imported, and why, while the file stays unchanged.
  std::optional<FileIdentity> damaged_;
  std::string damage_;
};

}  // namespace pawnforge
