// Text helpers that treat white space the way the interface's JavaScript does (\s, trim),
// so that texts read by both sides split and trim identically (internal to the library).
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace pf::chess {

// Byte length of the JavaScript white-space or line-terminator character at `i` (UTF-8), or 0.
std::size_t jsSpaceAt(std::string_view s, std::size_t i);
// String.prototype.trim.
std::string_view jsTrim(std::string_view s);
// /^\s*$/
bool jsIsBlank(std::string_view s);
// s.split(/[\s_]+/) when `underscore`, else s.split(/\s+/).
std::vector<std::string_view> jsSplitSpaces(std::string_view s, bool underscore);

}  // namespace pf::chess
