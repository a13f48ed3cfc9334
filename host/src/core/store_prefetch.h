#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "files.h"
#include "huge_pages.h"

namespace pawnforge {

// Some of the store's documents read ahead on a thread of their own while the page loads, decoded
// to UTF-16, the form the page's script engine parses without another copy. Each is handed out
// once, and only while its file is still the one read: a document written since then is left for
// the caller to read again.
class StorePrefetch {
 public:
  StorePrefetch(std::filesystem::path folder, std::vector<std::string> keys);
  ~StorePrefetch();
  StorePrefetch(const StorePrefetch&) = delete;
  StorePrefetch& operator=(const StorePrefetch&) = delete;

  // Waits for the read-ahead to end, then hands out `key`'s text if it is still current.
  std::optional<LargeU16String> take(std::string_view key);

  // The keys read ahead and not yet taken.
  std::vector<std::string> keys();

  // Frees what was read ahead and not taken.
  void drop();

 private:
  struct Document {
    FileIdentity identity;
    LargeU16String text;
  };
  void readAll(const std::vector<std::string>& keys);
  void finish();

  std::filesystem::path folder_;
  std::map<std::string, Document, std::less<>> documents_;  // written by the thread until joined
  std::thread thread_;
  std::once_flag joined_;
};

}  // namespace pawnforge
