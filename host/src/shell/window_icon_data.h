#pragma once

#include <cstddef>
#include <vector>

namespace pawnforge {

struct IconImage {
  const unsigned char* png;
  std::size_t size;
};

// The window's icons at a few sizes, rendered from data/icons/pawnforge.svg at build time.
const std::vector<IconImage>& windowIconImages();

}  // namespace pawnforge
