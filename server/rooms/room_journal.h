// Rooms written to SQLite (WAL) in the state folder so they survive a restart. The I/O thread
// only hands snapshots over; a writer thread of its own does the disk work, the changes of
// about 50 ms in one transaction, keeping only the latest snapshot of a room. A crash loses
// at most those last moments; a clean stop writes everything.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pf::server {

class RoomJournal {
 public:
  // Creates the folder and the database if needed and reads the rooms saved before; throws
  // std::runtime_error (French) when the folder or the database cannot be used.
  explicit RoomJournal(const std::filesystem::path& stateDir);
  // Writes what is still pending, then closes.
  ~RoomJournal();
  RoomJournal(const RoomJournal&) = delete;
  RoomJournal& operator=(const RoomJournal&) = delete;

  // Snapshots found at start (JSON texts), handed over once.
  std::vector<std::string> takeRestored() { return std::move(restored_); }

  // Any thread; never waits for the disk.
  void save(const std::string& code, std::string snapshot);
  void drop(const std::string& code);

  static std::filesystem::path fileIn(const std::filesystem::path& stateDir);

 private:
  struct Db;
  void writerLoop();

  std::unique_ptr<Db> db_;
  std::vector<std::string> restored_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::map<std::string, std::optional<std::string>> pending_;  // nothing: delete the room
  bool stopping_ = false;
  std::thread writer_;
};

}  // namespace pf::server
