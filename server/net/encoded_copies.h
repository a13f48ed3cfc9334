// Brotli and gzip copies of the interface's files, made once per version of a file: for every
// file present when the server starts, later for a file that appeared or changed since.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "net/content_coding.h"

namespace pf::server {

class EncodedCopies {
 public:
  // Files smaller than this gain nothing worth a header; larger ones are served as they are.
  static constexpr std::size_t kMinBytes = 512;
  static constexpr std::size_t kMaxBytes = 16 << 20;

  // Encodes every compressible file below `root`.
  void prepare(const std::filesystem::path& root);
  // The copy of `file`, whose content is `body`, in `coding`; nothing for identity, for a file
  // that does not gain from it, or when the copy would not be smaller.
  std::optional<std::string> find(const std::filesystem::path& file, std::string_view body,
                                  Coding coding);

 private:
  struct Copies {
    std::size_t key = 0;  // hash of the content they were made from
    std::size_t size = 0;
    std::string brotli, gzip;  // empty when not smaller than the file
  };
  // Under the lock.
  const Copies& copiesOf(const std::filesystem::path& file, std::string_view body);

  std::mutex mutex_;
  std::map<std::filesystem::path, Copies> copies_;
};

}  // namespace pf::server
