/*
 * Wraps one SQLite connection and its prepared statements so that every failure reaches the caller
 * as a std::runtime_error carrying SQLite's own message. SqliteDb opens the file and owns the
 * handle. Statement is prepared against that handle, bound by parameter index, stepped until step
 * returns false, and read with text while a row is current. Each Statement keeps a reference to
 * its SqliteDb to read the connection's last error, so the connection must outlive every statement
 * made from it.
 */
#include "rooms/sqlite_db.h"

#include <sqlite3.h>

#include <stdexcept>

namespace pf::server {

SqliteDb::SqliteDb(const std::filesystem::path& file) {
  const int rc =
      sqlite3_open_v2(file.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // sqlite3_open_v2 can hand back a handle even when it fails, and that handle's message is more
    // precise than the generic text for the return code.
    const std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("Impossible d'ouvrir " + file.string() + " : " + why);
  }
  sqlite3_busy_timeout(db_, 5000);
}

SqliteDb::~SqliteDb() {
  sqlite3_close(db_);
}

void SqliteDb::exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string why = message ? message : lastError();
    sqlite3_free(message);
    throw std::runtime_error(why);
  }
}

std::string SqliteDb::lastError() const {
  return sqlite3_errmsg(db_);
}

Statement::Statement(SqliteDb& db, const char* sql) : db_(db) {
  if (sqlite3_prepare_v3(db.handle(), sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) !=
      SQLITE_OK)
    throw std::runtime_error(db.lastError());
}

Statement::~Statement() {
  sqlite3_finalize(stmt_);
}

Statement& Statement::bind(int index, std::string_view text) {
  sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::bind(int index, long long value) {
  sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  // The message is read before sqlite3_reset, which could change the connection's error state; a
  // finished statement has no error to report.
  const std::string why = rc == SQLITE_DONE ? std::string() : db_.lastError();
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  if (rc != SQLITE_DONE) throw std::runtime_error(why);
  return false;
}

std::string Statement::text(int column) const {
  const auto* p = sqlite3_column_text(stmt_, column);
  return p ? std::string(reinterpret_cast<const char*>(p),
                         static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
           : std::string();
}

}  // namespace pf::server
