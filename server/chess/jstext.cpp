/*
 * Recognises JavaScript white space in UTF-8 byte strings by matching each character's byte
 * pattern, and builds trim and split on that. The results are views into the input.
 */
#include "chess/jstext.h"

namespace pf::chess {

std::size_t jsSpaceAt(std::string_view s, std::size_t i) {
  if (i >= s.size()) return 0;
  const auto b = [&](std::size_t k) {
    return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u;
  };
  const unsigned c = b(0);
  if (c == ' ' || (c >= 0x09 && c <= 0x0d)) return 1;
  if (c == 0xc2 && b(1) == 0xa0) return 2;                  // U+00A0
  if (c == 0xe1 && b(1) == 0x9a && b(2) == 0x80) return 3;  // U+1680
  if (c == 0xe2 && b(1) == 0x80) {
    const unsigned d = b(2);
    // This branch covers U+2000 to U+200A, U+2028, U+2029 and U+202F.
    if ((d >= 0x80 && d <= 0x8a) || d == 0xa8 || d == 0xa9 || d == 0xaf) return 3;
  }
  if (c == 0xe2 && b(1) == 0x81 && b(2) == 0x9f) return 3;  // U+205F
  if (c == 0xe3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // U+3000
  if (c == 0xef && b(1) == 0xbb && b(2) == 0xbf) return 3;  // U+FEFF
  return 0;
}

namespace {

// Byte length of the space character that ends at `end` (exclusive), or 0.
std::size_t jsSpaceBefore(std::string_view s, std::size_t end) {
  // A space is at most three bytes long, so lengths 1 to 3 are tried; the space must end exactly
  // at end.
  for (std::size_t len = 1; len <= 3 && len <= end; ++len)
    if (jsSpaceAt(s, end - len) == len) return len;
  return 0;
}

}  // namespace

std::string_view jsTrim(std::string_view s) {
  std::size_t begin = 0, end = s.size();
  while (begin < end) {
    const std::size_t n = jsSpaceAt(s, begin);
    if (n == 0) break;
    begin += n;
  }
  while (end > begin) {
    // Cutting the view at end stops a match from reaching into bytes that were already trimmed.
    const std::size_t n = jsSpaceBefore(s.substr(0, end), end);
    if (n == 0) break;
    end -= n;
  }
  return s.substr(begin, end - begin);
}

bool jsIsBlank(std::string_view s) {
  return jsTrim(s).empty();
}

std::vector<std::string_view> jsSplitSpaces(std::string_view s, bool underscore) {
  std::vector<std::string_view> parts;
  std::size_t start = 0, i = 0;
  while (i < s.size()) {
    std::size_t run = 0;
    for (;;) {
      const std::size_t j = i + run;
      std::size_t n = jsSpaceAt(s, j);
      // An underscore counts as a one-byte separator.
      if (n == 0 && underscore && j < s.size() && s[j] == '_') n = 1;
      if (n == 0) break;
      run += n;
    }
    if (run > 0) {
      // A leading separator gives an empty first part and a trailing one an empty last part, as
      // JavaScript split does: "a  b_" with underscores gives "a", "b", "".
      parts.push_back(s.substr(start, i - start));
      i += run;
      start = i;
    } else {
      ++i;
    }
  }
  parts.push_back(s.substr(start));
  return parts;
}

}  // namespace pf::chess
