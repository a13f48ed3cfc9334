// A thin owner of one SQLite connection and its prepared statements. Every value goes through
// a bound parameter; only fixed texts are executed directly.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace pf::server {

class SqliteDb {
 public:
  // Opens or creates the file; throws std::runtime_error (French) on failure.
  explicit SqliteDb(const std::filesystem::path& file);
  ~SqliteDb();
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  // A fixed statement (schema, pragma, transaction); throws std::runtime_error.
  void exec(const char* sql);
  std::string lastError() const;
  sqlite3* handle() { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

class Statement {
 public:
  Statement(SqliteDb& db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, long long value);
  // True while rows come; false when done; throws std::runtime_error on failure. The statement
  // is reset after it is done or fails, ready to be bound again.
  bool step();
  std::string text(int column) const;

 private:
  SqliteDb& db_;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace pf::server
