/*
 * Writes room snapshots to a SQLite table from a writer thread of its own. save and drop only
 * record, under the mutex, the latest wanted state of each code in pending_, and wake the writer
 * when the map was empty. The writer waits for work, gathers more changes for kGather, then takes
 * the whole map and writes it in one transaction with the lock released. The constructor opens the
 * database and reads restored_ before the thread starts, and the destructor sets stopping_ and
 * joins, so whatever is pending gets written first.
 */
#include "rooms/room_journal.h"

#include <chrono>
#include <iostream>
#include <stdexcept>

#include "rooms/sqlite_db.h"

namespace pf::server {

namespace fs = std::filesystem;

namespace {
// Wider gathering means fewer commits per batch of moves, but more of them lost if the process
// dies mid-window.
constexpr auto kGather = std::chrono::milliseconds(50);
}  // namespace

struct RoomJournal::Db {
  explicit Db(const fs::path& file) : db(file) {
    db.exec("PRAGMA journal_mode=WAL");
    // WAL with NORMAL: a commit is durable after a checkpoint, atomic always.
    db.exec("PRAGMA synchronous=NORMAL");
    // The code is the primary key, so the upsert in writerLoop replaces a room's row in place.
    db.exec(
        "CREATE TABLE IF NOT EXISTS rooms (code TEXT PRIMARY KEY, snapshot TEXT NOT NULL, "
        "updated_ms INTEGER NOT NULL)");
  }

  SqliteDb db;
};

fs::path RoomJournal::fileIn(const fs::path& stateDir) {
  return stateDir / "rooms.sqlite";
}

RoomJournal::RoomJournal(const fs::path& stateDir) {
  std::error_code ec;
  // The error_code overload turns a failure into the runtime_error below instead of a filesystem
  // exception.
  fs::create_directories(stateDir, ec);
  if (ec)
    throw std::runtime_error("Dossier d'état inutilisable : " + stateDir.string() + " (" +
                             ec.message() + ")");
  // Replace leaves the folder readable, writable and searchable by its owner alone.
  fs::permissions(stateDir, fs::perms::owner_all, fs::perm_options::replace, ec);
  try {
    db_ = std::make_unique<Db>(fileIn(stateDir));
    // Kept as raw text; takeRestored hands the list over.
    Statement all(db_->db, "SELECT snapshot FROM rooms");
    while (all.step()) restored_.push_back(all.text(0));
  } catch (const std::runtime_error& e) {
    throw std::runtime_error("Journal des salles inutilisable (" + fileIn(stateDir).string() +
                             ") : " + e.what());
  }
  // Started last: if anything above throws, no joinable thread exists yet whose destruction would
  // terminate the process.
  writer_ = std::thread([this] { writerLoop(); });
}

RoomJournal::~RoomJournal() {
  {
    // Set under the mutex so the writer's wait predicate cannot miss it between checking and
    // sleeping.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  writer_.join();
}

void RoomJournal::save(const std::string& code, std::string snapshot) {
  std::unique_lock lock(mutex_);
  // A later call for the same code overwrites the entry, so three saves of one room within a
  // gathering window produce one upsert of the last snapshot.
  const bool first = pending_.empty();
  pending_[code] = std::move(snapshot);
  lock.unlock();
  if (first) wake_.notify_one();
}

void RoomJournal::drop(const std::string& code) {
  std::unique_lock lock(mutex_);
  const bool first = pending_.empty();
  // nullopt means delete; it replaces any snapshot still pending for this code, so a save followed
  // by a drop writes only the delete.
  pending_[code] = std::nullopt;
  lock.unlock();
  if (first) wake_.notify_one();
}

void RoomJournal::writerLoop() {
  // Prepared once on this thread and reused for every batch.
  Statement begin(db_->db, "BEGIN");
  Statement commit(db_->db, "COMMIT");
  Statement rollback(db_->db, "ROLLBACK");
  Statement upsert(db_->db,
                   "INSERT INTO rooms (code, snapshot, updated_ms) VALUES (?1, ?2, ?3) "
                   "ON CONFLICT(code) DO UPDATE SET snapshot = excluded.snapshot, "
                   "updated_ms = excluded.updated_ms");
  Statement remove(db_->db, "DELETE FROM rooms WHERE code = ?1");
  bool failing = false;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
    if (pending_.empty()) break;  // stopping with nothing left
    // Changes of the next moments go into the same transaction: one commit for many moves.
    wake_.wait_for(lock, kGather, [this] { return stopping_; });
    // A moved-from map is left in an unspecified state; clear makes it empty for the next round.
    auto batch = std::move(pending_);
    pending_.clear();
    lock.unlock();
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    try {
      begin.step();
      for (const auto& [code, snapshot] : batch) {
        if (snapshot)
          upsert.bind(1, code).bind(2, *snapshot).bind(3, static_cast<long long>(now)).step();
        else
          remove.bind(1, code).step();
      }
      commit.step();
      failing = false;
    } catch (const std::runtime_error& e) {
      try {
        // Its own failure is ignored, for instance when BEGIN itself failed and no transaction is
        // open.
        rollback.step();
      } catch (const std::runtime_error&) {
      }
      // Said once per run of failures (a full disk would otherwise flood the log).
      if (!failing)
        std::cerr << "Journal des salles : écriture impossible : " << e.what() << std::endl;
      failing = true;
    }
    lock.lock();
  }
}

}  // namespace pf::server
