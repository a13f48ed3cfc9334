/*
 * Chooses CPU painting by scanning a DRI folder for a render node that this process may both read
 * and write.
 */
#include "painting.h"

#include <unistd.h>

#include <system_error>

namespace pawnforge {

namespace fs = std::filesystem;

bool hasUsableRenderNode(const fs::path& dri) {
  std::error_code ec;
  for (fs::directory_iterator it(dri, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& node = it->path();
    if (node.filename().string().starts_with("renderD") && ::access(node.c_str(), R_OK | W_OK) == 0)
      return true;
  }
  return false;
}

bool shouldPaintOnCpu(const EnvLookup& env, const fs::path& dri) {
  // Any value of the variable, even an empty one, leaves the choice to WebKit.
  return !env(kCpuPaintingVariable) && !hasUsableRenderNode(dri);
}

}  // namespace pawnforge
