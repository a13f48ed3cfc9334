/*
 * Reads the listed documents on a thread started by the constructor, keeping each one's file
 * identity as it was at read time. Every public call first joins that thread, once, through
 * finish, so only one thread touches documents_ at a time.
 */
#include "store_prefetch.h"

#include "store.h"
#include "utf8.h"

namespace pawnforge {

namespace fs = std::filesystem;

// The thread starts inside the member initialisers; folder_ and documents_ are declared before
// thread_, so both exist before readAll runs.
StorePrefetch::StorePrefetch(fs::path folder, std::vector<std::string> keys)
    : folder_(std::move(folder)), thread_([this, keys = std::move(keys)] { readAll(keys); }) {}

StorePrefetch::~StorePrefetch() {
  finish();
}

void StorePrefetch::readAll(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    if (!isValidStoreKey(key)) continue;
    FileIdentity identity;
    auto bytes = readWholeFile<LargeString>(folder_ / (key + ".json"), &identity);
    // Unreadable or not UTF-8: the caller's own read reports it.
    auto text = bytes ? utf16FromUtf8(bytes.value()) : std::nullopt;
    if (text) documents_.emplace(key, Document{identity, std::move(*text)});
  }
}

void StorePrefetch::finish() {
  std::call_once(joined_, [this] {
    if (thread_.joinable()) thread_.join();
  });
}

std::optional<LargeU16String> StorePrefetch::take(std::string_view key) {
  finish();
  auto found = documents_.find(key);
  if (found == documents_.end()) return std::nullopt;
  Document document = std::move(found->second);
  // The entry is erased before the identity check, so a key is handed out at most once, even when
  // its file has changed.
  documents_.erase(found);
  if (identityOf(folder_ / (std::string(key) + ".json")) != document.identity) return std::nullopt;
  return std::move(document.text);
}

std::vector<std::string> StorePrefetch::keys() {
  finish();
  std::vector<std::string> out;
  for (const auto& [key, document] : documents_) out.push_back(key);
  return out;
}

void StorePrefetch::drop() {
  finish();
  documents_.clear();
}

}  // namespace pawnforge
