// The bounds both programs put on a search, so the desktop and the server search alike.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

namespace pf::engine {

inline constexpr int kMaxDepth = 22;
inline constexpr int kMaxMultiPv = 6;
inline constexpr int kMoveTimeMs = 8000;

inline int clampDepth(long long depth) {
  return static_cast<int>(std::clamp<long long>(depth, 1, kMaxDepth));
}
inline int clampMultiPv(long long multipv) {
  return static_cast<int>(std::clamp<long long>(multipv, 1, kMaxMultiPv));
}

// "go nodes {n}" for a repeatable search, else "go depth {d} movetime 8000" (depth clamped).
inline std::string goLine(long long depth, std::uint64_t nodes) {
  if (nodes > 0) return "go nodes " + std::to_string(nodes);
  return "go depth " + std::to_string(clampDepth(depth)) + " movetime " +
         std::to_string(kMoveTimeMs);
}

}  // namespace pf::engine
