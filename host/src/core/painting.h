#pragma once

#include <filesystem>

#include "paths.h"

namespace pawnforge {

// WebKit paints with the GPU by default. Without a GPU it can reach (a virtual machine, a remote
// session, no render-group access) that is a software GL, on which the home screen's first frame
// took 150 ms more than painting on the CPU. Its own switch for that:
inline constexpr const char* kCpuPaintingVariable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

// Whether a GPU render node under `dri` (normally /dev/dri) may be opened for drawing.
bool hasUsableRenderNode(const std::filesystem::path& dri);

// Whether the window should paint on the CPU: no usable render node, and the environment does not
// already say how to paint.
bool shouldPaintOnCpu(const EnvLookup& env, const std::filesystem::path& dri);

}  // namespace pawnforge
