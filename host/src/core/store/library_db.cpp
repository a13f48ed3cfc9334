/*
 * Keeps the saved-games list in SQLite behind one cached connection. Each public call takes lock_,
 * then calls open, which returns the cached handle for the same folder. Otherwise open checks the
 * earlier JSON library, opens the database in WAL mode with the schema, imports that file in a
 * transaction and sets it aside. upsert and replace change the rows inside one transaction, remove
 * does so in one statement, and read joins the stored record texts into one JSON array in list
 * order. A library that failed to import is remembered by file identity.
 */
#include "library_db.h"

#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <utility>
#include <vector>

#include "atomic_file.h"

namespace pawnforge {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS saved_games(
  position INTEGER PRIMARY KEY,
  id TEXT NOT NULL,
  timestamp REAL NOT NULL,
  record TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS saved_games_id ON saved_games(id);
CREATE INDEX IF NOT EXISTS saved_games_order ON saved_games(timestamp DESC, position);
)SQL";

// Newest first, then by lower position among equal timestamps. read and the cut in upsert both use
// it, so what upsert cuts is always the end of the list the page sees.
constexpr const char* kOrder = " ORDER BY timestamp DESC, position";

Failure dbFailure(sqlite3* db, const std::string& what) {
  return fail("Bibliothèque de parties : " + what + " impossible (" +
              (db ? sqlite3_errmsg(db) : "base introuvable") + ")");
}

struct StatementCloser {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

Statement prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  // The return code is not kept: a failed prepare leaves the statement null, and every caller
  // tests for that.
  sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
  return Statement(s);
}

bool exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// BEGIN IMMEDIATE … COMMIT, rolled back when the body fails or throws.
class Transaction {
 public:
  // IMMEDIATE takes the write lock at once, so another process cannot write between this
  // transaction's reads and writes; a failed BEGIN leaves open_ false, with nothing to roll back.
  explicit Transaction(sqlite3* db) : db_(db), open_(exec(db, "BEGIN IMMEDIATE")) {}
  ~Transaction() {
    if (open_) exec(db_, "ROLLBACK");
  }
  bool begun() const { return open_; }
  bool commit() {
    // A failed COMMIT keeps open_ true, so the destructor still rolls back.
    if (!exec(db_, "COMMIT")) return false;
    open_ = false;
    return true;
  }

 private:
  sqlite3* db_;
  bool open_;
};

// Rows for `items`, the first at `first`, the next ones after it.
bool insertAll(sqlite3* db, const std::vector<RecordItem>& items, std::int64_t first) {
  auto insert =
      prepare(db, "INSERT INTO saved_games(position, id, timestamp, record) VALUES (?, ?, ?, ?)");
  if (!insert) return false;
  for (const auto& item : items) {
    sqlite3_bind_int64(insert.get(), 1, first++);
    // SQLITE_STATIC: SQLite uses the bytes without copying them, so each item's text must stay
    // alive through the step; every field is bound again for the next item.
    sqlite3_bind_text(insert.get(), 2, item.idKey.data(), static_cast<int>(item.idKey.size()),
                      SQLITE_STATIC);
    sqlite3_bind_double(insert.get(), 3, item.timestamp);
    sqlite3_bind_text(insert.get(), 4, item.text.data(), static_cast<int>(item.text.size()),
                      SQLITE_STATIC);
    if (sqlite3_step(insert.get()) != SQLITE_DONE) return false;
    sqlite3_reset(insert.get());
  }
  return true;
}

bool fileExists(const fs::path& file, int* error) {
  struct stat info {};
  if (::stat(file.c_str(), &info) == 0) return true;
  *error = errno == ENOENT ? 0 : errno;
  return false;
}

std::string damagedNotice(const fs::path& file, const std::string& why) {
  return "Ta bibliothèque de parties n'a pas pu être reprise (" + why + "). Le fichier " +
         file.string() + " est conservé tel quel et rien n'y sera écrit.";
}

}  // namespace

Result<sqlite3*> LibraryDb::open(const fs::path& folder, bool create) {
  // The cached handle serves only its own folder; db_ and dbFolder_ change only at the very end,
  // after a fully successful open.
  if (db_ && dbFolder_ == folder) return db_.get();
  const fs::path legacy = folder / (std::string(kSavedGamesKey) + ".json");
  const fs::path database = folder / kLibraryDatabase;
  int error = 0;
  const bool hasLegacy = fileExists(legacy, &error);
  if (error) return fail(damagedNotice(legacy, systemFailure(error).text));
  // The same file, unchanged since it failed, fails again with the stored notice without being
  // read; any change to it gives another identity and a new attempt.
  if (hasLegacy && damaged_ && identityOf(legacy) == damaged_) return fail(damage_);
  const bool hasDatabase = fileExists(database, &error);
  if (error) return dbFailure(nullptr, "ouverture (" + systemFailure(error).text + ")");
  // No library yet and no wish to create one: a null handle, which read turns into an empty
  // result.
  if (!hasLegacy && !hasDatabase && !create) return static_cast<sqlite3*>(nullptr);

  // The earlier library, read and checked before anything is created.
  std::string legacyText;
  SplitRecords legacyRecords;
  if (hasLegacy) {
    FileIdentity identity;
    auto text = readWholeFile(legacy, &identity);
    if (text) legacyText = std::move(text).value();
    auto split = text ? splitRecords(legacyText, false) : Result<SplitRecords>(text.failure());
    if (!split) {
      damaged_ = identity;
      damage_ = damagedNotice(legacy, split.error());
      return fail(damage_);
    }
    legacyRecords = std::move(split).value();  // views into legacyText
  }

  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail(ec.message());
  sqlite3* raw = nullptr;
  const int opened =
      sqlite3_open_v2(database.c_str(), &raw,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // Wrapped before the result is checked: SQLite may hand back a handle even when opening fails,
  // and that handle must still be closed.
  Connection db(raw);
  if (opened != SQLITE_OK) return dbFailure(raw, "ouverture");
  // Waits up to 10 seconds for another process's lock before a statement gives up busy.
  sqlite3_busy_timeout(raw, 10000);
  // WAL: readers never wait for a write; FULL: a committed game survives a power cut too.
  if (!exec(raw, "PRAGMA journal_mode=WAL") || !exec(raw, "PRAGMA synchronous=FULL") ||
      !exec(raw, kSchema))
    return dbFailure(raw, "ouverture");

  if (hasLegacy) {
    // Replaces whatever an import cut short by a crash before its rename had left.
    Transaction tx(raw);
    if (!tx.begun() || !exec(raw, "DELETE FROM saved_games") ||
        !insertAll(raw, legacyRecords.items, 0) || !tx.commit())
      return dbFailure(raw, "reprise de l'ancienne bibliothèque");
    // Runs only after the commit: if the rename fails, the rows are stored but the file stays, and
    // the next open imports it again over them.
    if (auto kept = keepAside(legacy, ".migrated"); !kept)
      return dbFailure(nullptr, "mise de côté de l'ancien fichier (" + kept.error() + ")");
    damaged_.reset();
  }
  db_ = std::move(db);
  dbFolder_ = folder;
  return db_.get();
}

Result<std::optional<std::string>> LibraryDb::read(const fs::path& folder) {
  std::lock_guard guard(lock_);
  auto db = open(folder, false);
  if (!db) return db.failure();
  if (!db.value()) return std::optional<std::string>{};
  auto rows = prepare(db.value(), (std::string("SELECT record FROM saved_games") + kOrder).c_str());
  if (!rows) return dbFailure(db.value(), "lecture");
  // One read transaction: a write of another process never shows half-way.
  std::string text = "[";
  int step;
  while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
    // A comma only after the first record: rows a and b give "[a,b]", and no rows give "[]".
    if (text.size() > 1) text += ',';
    text.append(static_cast<const char*>(sqlite3_column_blob(rows.get(), 0)),
                static_cast<std::size_t>(sqlite3_column_bytes(rows.get(), 0)));
  }
  if (step != SQLITE_DONE) return dbFailure(db.value(), "lecture");
  text += ']';
  return std::optional<std::string>{std::move(text)};
}

Result<Done> LibraryDb::upsert(const fs::path& folder, std::string_view records,
                               std::uint32_t cap) {
  // Parsed before the lock is taken, so a malformed list fails without touching the database.
  auto added = splitRecords(records, true);
  if (!added) return added.failure();
  std::lock_guard guard(lock_);
  auto db = open(folder, true);
  if (!db) return db.failure();
  sqlite3* raw = db.value();
  Transaction tx(raw);
  if (!tx.begun()) return dbFailure(raw, "écriture");
  auto gone = prepare(raw, "DELETE FROM saved_games WHERE id = ?");
  if (!gone) return dbFailure(raw, "écriture");
  for (const auto& item : added.value().items) {
    sqlite3_bind_text(gone.get(), 1, item.idKey.data(), static_cast<int>(item.idKey.size()),
                      SQLITE_STATIC);
    if (sqlite3_step(gone.get()) != SQLITE_DONE) return dbFailure(raw, "écriture");
    sqlite3_reset(gone.get());
  }
  auto lowest = prepare(raw, "SELECT coalesce(min(position), 0) FROM saved_games");
  if (!lowest || sqlite3_step(lowest.get()) != SQLITE_ROW) return dbFailure(raw, "écriture");
  const auto count = static_cast<std::int64_t>(added.value().items.size());
  // New rows go below the lowest stored position: with positions 0 to 4 stored and two records
  // added, they get -2 and -1; an empty table gives them -2 and -1 too.
  const std::int64_t first = sqlite3_column_int64(lowest.get(), 0) - count;
  if (!insertAll(raw, added.value().items, first)) return dbFailure(raw, "écriture");
  // LIMIT -1 OFFSET cap selects every row after the first cap in list order: cap 3 with five rows
  // removes the last two, and cap 0 removes them all.
  auto cut = prepare(raw, (std::string("DELETE FROM saved_games WHERE position IN (SELECT "
                                       "position FROM saved_games") +
                           kOrder + " LIMIT -1 OFFSET ?)")
                              .c_str());
  if (!cut) return dbFailure(raw, "écriture");
  sqlite3_bind_int64(cut.get(), 1, cap);
  if (sqlite3_step(cut.get()) != SQLITE_DONE || !tx.commit()) return dbFailure(raw, "écriture");
  return Done{};
}

Result<Done> LibraryDb::remove(const fs::path& folder, std::string_view id) {
  std::lock_guard guard(lock_);
  auto db = open(folder, true);
  if (!db) return db.failure();
  sqlite3* raw = db.value();
  auto gone = prepare(raw, "DELETE FROM saved_games WHERE id = ?");
  if (!gone) return dbFailure(raw, "suppression");
  // Matched against the id column, which insertAll fills from each item's idKey.
  const std::string key = textIdKey(id);
  sqlite3_bind_text(gone.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  // One statement: SQLite runs it as its own transaction.
  if (sqlite3_step(gone.get()) != SQLITE_DONE) return dbFailure(raw, "suppression");
  return Done{};
}

Result<Done> LibraryDb::replace(const fs::path& folder, std::string_view document) {
  auto list = splitRecords(document, true);
  if (!list) return list.failure();
  std::lock_guard guard(lock_);
  auto db = open(folder, true);
  if (!db) return db.failure();
  sqlite3* raw = db.value();
  Transaction tx(raw);
  // Positions restart at 0, in the document's order.
  if (!tx.begun() || !exec(raw, "DELETE FROM saved_games") ||
      !insertAll(raw, list.value().items, 0) || !tx.commit())
    return dbFailure(raw, "écriture");
  return Done{};
}

}  // namespace pawnforge
