#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "huge_pages.h"

namespace pawnforge {

inline constexpr const char* kInvalidUtf8 = "stream did not contain valid UTF-8";

// Strict check: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes);

// The same text as UTF-16 (surrogate pairs past U+FFFF), or nothing when it is not UTF-8.
std::optional<LargeU16String> utf16FromUtf8(std::string_view bytes);

// Removes Unicode white space at both ends. `text` must be valid UTF-8.
std::string_view trimUnicodeSpace(std::string_view text);

}  // namespace pawnforge
