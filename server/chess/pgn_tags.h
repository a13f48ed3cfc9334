// Tag lines of PGN text: the strict form the reader accepts, and the repair of loose ones.
// Internal to the library.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pf::chess {

// ^\s*\[([A-Za-z0-9][A-Za-z0-9_+#=:-]*)\s+"((?:[^"\\]|\\"|\\\\)*)"\] with the value unescaped;
// bytes consumed, or 0.
std::size_t matchTag(std::string_view s, std::string& name, std::string& value);

// Some exporters leave quotes inside a tag value unescaped ([White ""Socrates Expert""]), which
// ends a strict reader's header and loses the game. Every line whose strict tags are followed by
// one tag filling the rest of the line is rewritten with that tag well-formed: its value is the
// text between the outer quotes, escapes read, surrounding quotes dropped, written back escaped.
// The interface applies the same rule before its own reader (ui/src/chess/pgnTags.ts).
std::string repairTagLines(std::string_view text);

}  // namespace pf::chess
