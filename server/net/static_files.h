// The built interface served as a web page: content types, caching (hashed assets kept for a
// year, everything else revalidated), Brotli or gzip copies for the clients that accept them,
// nothing outside the folder. Files come from memory (net/file_table.h): a request never reads
// the disk nor compresses anything.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "net/file_table.h"
#include "net/http_types.h"

namespace pf::server {

std::string_view contentTypeFor(const std::filesystem::path& file);

class StaticFiles {
 public:
  // Reads and encodes the folder's files at once, then follows their changes.
  explicit StaticFiles(std::filesystem::path root, FileTableOptions options = {});
  // GET and HEAD of a decoded-then-checked path; 404, 403 or 400 replies otherwise.
  Response serve(const Request& req) const;
  // Brings the table up to date with the folder now (tests).
  void rescan();

 private:
  std::unique_ptr<FileTable> table_;  // null when the folder is missing
};

}  // namespace pf::server
