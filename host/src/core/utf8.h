#pragma once

#include <string>
#include <string_view>

namespace pawnforge {

inline constexpr const char* kInvalidUtf8 = "stream did not contain valid UTF-8";

// Strict check: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes);

// Removes Unicode white space at both ends. `text` must be valid UTF-8.
std::string_view trimUnicodeSpace(std::string_view text);

}  // namespace pawnforge
