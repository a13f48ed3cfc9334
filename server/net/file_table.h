// The interface's files held in memory with their Brotli and gzip copies, so that serving one
// is a lookup and a write on the I/O thread. The table is built at start; then a worker looks
// at the folder every `rescanEvery` and rebuilds the entries of files that changed, appeared or
// went: a changed file is readable at once as it is, its compressed copies follow when the
// worker has made them. Readers never wait for the worker: it swaps in a new table.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace pf::server {

struct ServedFile {
  std::string body;
  std::string brotli, gzip;  // empty when not made or not smaller than the body
  bool outside = false;      // a symbolic link leading out of the folder: never served
};

struct FileTableOptions {
  std::chrono::milliseconds rescanEvery{1000};
  // Called on the worker before it compresses a file that changed (tests hold it there).
  std::function<void(const std::string& relative)> beforeEncode;
};

class FileTable {
 public:
  // Compressible files of at least this size get copies; files above kMaxBytes are not served.
  static constexpr std::size_t kMinEncodeBytes = 512;
  static constexpr std::size_t kMaxEncodeBytes = 16 << 20;
  static constexpr std::size_t kMaxBytes = 64 << 20;

  // `root` is canonical. Reads and encodes the whole folder before returning.
  FileTable(std::filesystem::path root, FileTableOptions options);
  ~FileTable();
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  // The file at a relative path with "/" separators; null when there is none. Any thread.
  std::shared_ptr<const ServedFile> find(const std::string& relative) const;
  // Looks at the folder now and returns once the table matches it, copies included.
  void rescan();

 private:
  using Map = std::unordered_map<std::string, std::shared_ptr<const ServedFile>>;
  struct Stamp {
    std::filesystem::file_time_type mtime;
    std::uintmax_t size = 0;
    bool operator==(const Stamp&) const = default;
  };

  void scan(bool atStart);
  void publish(const std::string& relative, std::shared_ptr<const ServedFile> file);
  void loop();

  const std::filesystem::path root_;
  const FileTableOptions options_;
  mutable std::mutex mutex_;
  std::shared_ptr<const Map> table_;
  std::map<std::string, Stamp> stamps_;  // worker only
  std::condition_variable wake_, scanned_;
  bool stopping_ = false;
  unsigned long asked_ = 0, done_ = 0;
  std::thread worker_;
};

}  // namespace pf::server
