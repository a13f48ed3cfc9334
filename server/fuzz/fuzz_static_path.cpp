// Request targets mapped to files of the interface folder: whatever the text, the file named is
// a plain relative path that cannot climb out of the folder.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/url_path.h"

using namespace pf::server;

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view target(reinterpret_cast<const char*>(data), size);
  const Target parts = splitTarget(target);
  check(parts.path.size() + parts.query.size() <= target.size());
  check(parts.path.find('?') == std::string_view::npos);
  const auto decoded = percentDecode(parts.path);
  if (!decoded) return 0;
  check(decoded->size() <= parts.path.size());
  check(decoded->find('\0') == std::string::npos);
  const auto rel = safeRelativePath(*decoded);
  if (!rel) return 0;
  check(rel->is_relative() && !rel->has_root_name() && !rel->has_root_directory());
  for (const auto& part : *rel) {
    const std::string name = part.string();
    check(!name.empty() && name != "." && name != ".." && name.find('\\') == std::string::npos);
  }
  check((std::filesystem::path("/srv/ui") / *rel)
            .lexically_normal()
            .string()
            .starts_with("/srv/ui/"));
  return 0;
}
