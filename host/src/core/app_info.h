#pragma once

namespace pawnforge {

// Fixed at build time; the interface carries the same version.
inline constexpr const char* kProductName = "PawnForge";
inline constexpr const char* kVersion = "0.5.1";
inline constexpr unsigned kVersionParts[3] = {0, 5, 1};
inline constexpr const char* kIdentifier = "com.pawnforge.desktop";
inline constexpr const char* kWindowTitle = "PawnForge — Chess Studio & AI Lab";

}  // namespace pawnforge
