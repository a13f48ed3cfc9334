/*
 * Caches Brotli and gzip copies per file, keyed by a hash and the size of the content they came
 * from. prepare fills the cache from a folder walk. find rebuilds a file's entry when the body it
 * is given no longer matches, so a changed file is encoded again on its first request. copiesOf
 * does the encoding and runs under mutex_.
 */
#include "net/encoded_copies.h"

#include <fstream>
#include <sstream>

#include "net/static_files.h"

namespace pf::server {

namespace fs = std::filesystem;

namespace {

bool worthEncoding(const fs::path& file, std::size_t size) {
  return size >= EncodedCopies::kMinBytes && size <= EncodedCopies::kMaxBytes &&
         compressible(contentTypeFor(file));
}

}  // namespace

void EncodedCopies::prepare(const fs::path& root) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    // A file whose type or size cannot be read is skipped; an iterator error ends the walk.
    if (!it->is_regular_file(e) || !worthEncoding(it->path(), it->file_size(e)) || e) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::ostringstream body;
    body << in.rdbuf();
    if (!in) continue;
    std::lock_guard lock(mutex_);
    copiesOf(it->path(), body.str());
  }
}

std::optional<std::string> EncodedCopies::find(const fs::path& file, std::string_view body,
                                               Coding coding) {
  if (coding == Coding::Identity || !worthEncoding(file, body.size())) return std::nullopt;
  std::lock_guard lock(mutex_);
  const Copies& copies = copiesOf(file, body);
  const std::string& copy = coding == Coding::Brotli ? copies.brotli : copies.gzip;
  if (copy.empty()) return std::nullopt;
  return copy;
}

const EncodedCopies::Copies& EncodedCopies::copiesOf(const fs::path& file, std::string_view body) {
  const std::size_t key = std::hash<std::string_view>{}(body);
  Copies& copies = copies_[file];
  // Both hash and size must match for reuse; otherwise both copies are remade, and one no smaller
  // than the body stays empty.
  if (copies.key == key && copies.size == body.size()) return copies;
  copies = Copies{key, body.size(), {}, {}};
  if (auto br = brotliEncode(body); br && br->size() < body.size()) copies.brotli = std::move(*br);
  if (auto gz = gzipEncode(body); gz && gz->size() < body.size()) copies.gzip = std::move(*gz);
  return copies;
}

}  // namespace pf::server
