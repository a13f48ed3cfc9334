/*
 * Applies French typographic spacing to finished coach text and lowers a leading ASCII capital.
 * Both work on single bytes, so an accented first letter passes unchanged.
 */
#include "coach/french_text.h"

#include <utility>

namespace pf::server {

std::string frenchSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' && i + 1 < text.size()) {
      const char p = text[i + 1];
      if (p == ':') {
        out += "\u00a0:";
        ++i;
        continue;
      }
      if (p == ';' || p == '?' || p == '!') {
        out += "\u202f";
        out += p;
        ++i;
        continue;
      }
    }
    out += c;
  }
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"« ", "«\u00a0"},
                                 std::pair<std::string, std::string>{" »", "\u00a0»"}})
    for (std::size_t at = out.find(from); at != std::string::npos; at = out.find(from, at))
      out.replace(at, from.size(), to), at += to.size();
  return out;
}

std::string lowerFirstAscii(std::string text) {
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

}  // namespace pf::server
