#include "utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pawnforge {
namespace {

TEST(Utf8Test, ValidityTable) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", true},
      {"bestmove e2e4", true},
      {"Zoé ♞ 𝄞", true},
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xFF", false},
      {"\x80", false},          // lone continuation byte
      {"\xC3", false},          // cut short
      {"\xC0\xAF", false},      // overlong "/"
      {"\xE0\x80\xAF", false},  // overlong "/"
      {"\xED\xA0\x80", false},  // surrogate
      {"ok\xE2\x99", false},
      // Long ASCII runs are skipped a word at a time: a bad byte after, inside or at the end of
      // such a run is still found.
      {std::string(64, 'a') + "\xFF", false},
      {std::string(13, 'a') + "\xC3" + std::string(13, 'b'), false},
      {std::string(8, 'a') + "\xE2\x99\x9E" + std::string(8, 'b'), true},
      {std::string(31, 'a') + "\xC3", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(isValidUtf8(text), valid) << text;
}

TEST(Utf8Test, TrimRemovesUnicodeSpaceAtBothEnds) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  info depth 1\r\n", "info depth 1"},
      {"\t\x0B\x0C"
       "bestmove e2e4 ponder e7e5 \n",
       "bestmove e2e4 ponder e7e5"},
      {"\xC2\xA0readyok\xE3\x80\x80", "readyok"},  // U+00A0 … U+3000
      {"\xE2\x80\x8Ainfo\xC2\x85", "info"},        // U+200A … U+0085
      {"\xE2\x80\x8B"
       "x\xE2\x80\x8B",
       "\xE2\x80\x8B"
       "x\xE2\x80\x8B"},  // U+200B is not space
      {"a  b", "a  b"},
      {" \r\n", ""},
      {"é", "é"},
  };
  for (const auto& [raw, trimmed] : cases) EXPECT_EQ(trimUnicodeSpace(raw), trimmed) << raw;
}

}  // namespace
}  // namespace pawnforge
