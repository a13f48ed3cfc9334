// The built interface served as a web page: content types, caching (hashed assets kept for a
// year, everything else revalidated), Brotli or gzip copies for the clients that accept them,
// nothing outside the folder.
#pragma once

#include <filesystem>
#include <string_view>

#include "net/encoded_copies.h"
#include "net/http_types.h"

namespace pf::server {

std::string_view contentTypeFor(const std::filesystem::path& file);

class StaticFiles {
 public:
  // Encodes the folder's compressible files at once.
  explicit StaticFiles(std::filesystem::path root);
  // GET and HEAD of a decoded-then-checked path; 404, 403 or 400 replies otherwise.
  Response serve(const Request& req) const;

 private:
  std::filesystem::path root_;  // canonical, or empty when the folder is missing
  mutable EncodedCopies copies_;
};

}  // namespace pf::server
