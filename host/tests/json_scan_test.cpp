/*
 * Checks isJsonText, which validates a whole text as exactly one JSON value, and splitJsonArray,
 * which cuts a top-level array into element texts and reads each element's id and timestamp. Fixed
 * tables pin the grammar. A 200000-level nesting shows the scanner does not recurse. Random
 * one-character mutations of valid documents are compared against nlohmann::json. The last tests
 * fix how ids and timestamps are read and compared, matching the JavaScript page that reads the
 * same data.
 */
#include "json_scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

namespace pawnforge {
namespace {

using nlohmann::json;
using Kind = RecordId::Kind;

// Outer whitespace and duplicate keys are accepted. Trailing content, a second value, a leading
// byte-order mark and malformed numbers or escapes are refused. The array flag is true only for
// valid texts whose top value is an array.
TEST(JsonScanTest, AcceptsExactlyOneJsonValue) {
  struct Case {
    std::string text;
    bool json;
    bool array;
  };
  const std::vector<Case> cases = {
      {"[]", true, true},
      {" \n\t[ ]\r\n", true, true},
      {"{}", true, false},
      {"0", true, false},
      {"-0.5e+10", true, false},
      {"1E-2", true, false},
      {"\"\"", true, false},
      {"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\"", true, false},
      {"\"\xC3\xA9\"", true, false},
      {"[1,\"a\",true,false,null,{\"k\":[{}]}]", true, true},
      {"{\"a\":1,\"a\":2}", true, false},
      // JavaScript reads lone surrogates; the page is the reader that matters.
      {"\"\\ud800\"", true, false},
      {"\"\\udc00\\ud800x\"", true, false},
      {"", false, false},
      {"   ", false, false},
      {"[", false, false},
      {"]", false, false},
      {"[1,]", false, false},
      {"[,1]", false, false},
      {"{\"a\"}", false, false},
      {"{\"a\":}", false, false},
      {"{\"a\":1,}", false, false},
      {"{1:2}", false, false},
      {"[1 2]", false, false},
      {"[] []", false, false},
      {"01", false, false},
      {"-", false, false},
      {"1.", false, false},
      {".5", false, false},
      {"1e", false, false},
      {"+1", false, false},
      {"0x10", false, false},
      {"NaN", false, false},
      {"Infinity", false, false},
      {"tru", false, false},
      {"nul", false, false},
      {"\"abc", false, false},
      {"\"a\nb\"", false, false},
      {"\"\\x\"", false, false},
      {"\"\\u12g4\"", false, false},
      {"\"\\u12\"", false, false},
      {"'a'", false, false},
      {"[1]x", false, false},
      {"\xEF\xBB\xBF[]", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(isJsonText(c.text), c.json);
    EXPECT_EQ(splitJsonArray(c.text).has_value(), c.array);
  }
}

TEST(JsonScanTest, DeepNestingNeedsNoStack) {
  const std::size_t depth = 200000;
  // 200000 opening brackets followed by 200000 closing ones. A recursive parser risks exhausting
  // its stack at this depth.
  const std::string deep = std::string(depth, '[') + std::string(depth, ']');
  EXPECT_TRUE(isJsonText(deep));
  // Leaving one bracket unclosed must be refused.
  EXPECT_FALSE(isJsonText(std::string(depth, '[') + std::string(depth - 1, ']')));
  std::string objects;
  // The same depth of nesting built from objects, each holding the next under key "a".
  for (std::size_t i = 0; i < depth; ++i) objects += "{\"a\":";
  objects += "1" + std::string(depth, '}');
  EXPECT_TRUE(isJsonText(objects));
}

// Texts that differ from valid documents by one character: the scanner and a full parser
// must agree on every one (lone surrogates and numbers past the double range aside, which the
// full parser refuses).
TEST(JsonScanTest, AgreesWithAFullParserOnMutatedDocuments) {
  const std::vector<std::string> seeds = {
      R"([{"id":"bot_1","timestamp":1700000000000,"pgn":"1. e4 e5 *","accuracy":{"white":84.5,"black":77}}])",
      R"({"name":"Zo\u00e9","muted":false,"volume":0.8,"chesscom":null,"list":[1,-2.5e-3,[],{}]})",
      R"(["a\"b\\c",true,false,null,0,-0,12.75E+2])",
  };
  // Mostly structural and number characters, so that mutations land near the grammar's edges.
  const std::string alphabet = "[]{},:\"\\-+.eE0123456789 tfnul\n";
  // A fixed seed makes every mutation reproducible when a case fails.
  std::mt19937 random(1234);
  int checked = 0;
  for (const auto& seed : seeds) {
    ASSERT_TRUE(isJsonText(seed));
    for (int round = 0; round < 3000; ++round) {
      std::string text = seed;
      const std::size_t at = random() % text.size();
      // Case 0 replaces the character at "at", case 1 deletes it, and the default case inserts a
      // character before it.
      switch (random() % 3) {
        case 0:
          text[at] = alphabet[random() % alphabet.size()];
          break;
        case 1:
          text.erase(at, 1);
          break;
        default:
          text.insert(at, 1, alphabet[random() % alphabet.size()]);
          break;
      }
      SCOPED_TRACE(text);
      // A number past the double range is Infinity to the page but an error to the full
      // parser; such texts say nothing about the grammar.
      try {
        [[maybe_unused]] const json parsed = json::parse(text);
      } catch (const json::out_of_range&) {
        continue;
      } catch (const json::exception&) {
      }
      // Both the full scanner and the full parser must give the same verdict on the mutated text.
      EXPECT_EQ(isJsonText(text), json::accept(text));
      const bool array = json::accept(text) && json::parse(text).is_array();
      const auto items = splitJsonArray(text);
      ASSERT_EQ(items.has_value(), array);
      if (!array) continue;
      // Each item's text is that element, exactly.
      const json parsed = json::parse(text);
      ASSERT_EQ(items->size(), parsed.size());
      for (std::size_t i = 0; i < items->size(); ++i)
        EXPECT_EQ(json::parse((*items)[i].text), parsed[i]);
      ++checked;
    }
  }
  // Only mutated texts that are still arrays are counted, so this ensures the element comparison
  // actually ran often.
  EXPECT_GT(checked, 100);
}

// A timestamp is taken only from a finite number: the text "12", 1e400 and null all give 0. With
// duplicate keys the last one wins, and an escaped key still names "id". Elements that are not
// objects, and objects without an id, get an Absent id.
TEST(JsonScanTest, ItemsCarryTheirIdAndTimestampAsThePageReadsThem) {
  const std::string text = R"( [
    {"id":"bot_1","timestamp":1700000000000},
    {"timestamp":"12","id":"text_time"},
    {"id":"\u0062ot_\ud83d\ude00","timestamp":-5.5},
    {"id":7,"timestamp":1e400},
    {"id":7.0},
    {"id":null,"timestamp":null},
    {"id":{"x":1},"timestamp":[1]},
    {"id":"first","id":"last","timestamp":1,"timestamp":2},
    {"\u0069d":"escaped key"},
    "not a record",
    null,
    {}
  ] )";
  const auto items = splitJsonArray(text);
  ASSERT_TRUE(items.has_value());
  ASSERT_EQ(items->size(), 12u);
  const auto& it = *items;
  EXPECT_EQ(it[0].text, R"({"id":"bot_1","timestamp":1700000000000})");
  EXPECT_EQ(it[0].id.kind, Kind::Text);
  EXPECT_EQ(it[0].id.text, "bot_1");
  EXPECT_EQ(it[0].timestamp, 1700000000000.0);
  EXPECT_EQ(it[1].timestamp, 0);  // a text is not a number
  EXPECT_EQ(it[2].id.text, "bot_\xF0\x9F\x98\x80");
  EXPECT_EQ(it[2].timestamp, -5.5);
  EXPECT_EQ(it[3].id.kind, Kind::Number);
  EXPECT_EQ(it[3].timestamp, 0);      // Infinity is not finite
  EXPECT_TRUE(it[3].id == it[4].id);  // 7 and 7.0 are one number
  EXPECT_EQ(it[5].id.kind, Kind::Null);
  EXPECT_EQ(it[5].timestamp, 0);
  EXPECT_EQ(it[6].id.kind, Kind::Composite);
  // A composite id is unequal even to itself, so records with such ids never match.
  EXPECT_FALSE(it[6].id == it[6].id);  // objects are never equal to another record's
  EXPECT_EQ(it[7].id.text, "last");
  EXPECT_EQ(it[7].timestamp, 2);
  EXPECT_EQ(it[8].id.text, "escaped key");
  EXPECT_EQ(it[9].id.kind, Kind::Absent);
  EXPECT_EQ(it[9].text, "\"not a record\"");
  EXPECT_EQ(it[10].text, "null");
  EXPECT_EQ(it[11].id.kind, Kind::Absent);
  // Two Absent ids compare equal.
  EXPECT_TRUE(it[9].id == it[11].id);  // both undefined in the page
}

// Ids compare by their decoded characters: an escape equals the same character written raw. A lone
// high surrogate differs from the full pair, and the text "5" differs from the number 5. -0 equals
// 0 with an equal hash, and 1e-400 underflows to 0.
TEST(JsonScanTest, IdTextsCompareByCharacters) {
  auto idOf = [](const std::string& element) {
    return (*splitJsonArray("[" + element + "]"))[0].id;
  };
  EXPECT_TRUE(idOf(R"({"id":"\u00e9"})") == idOf("{\"id\":\"\xC3\xA9\"}"));
  EXPECT_TRUE(idOf(R"({"id":"\ud83d\ude00"})") == idOf("{\"id\":\"\xF0\x9F\x98\x80\"}"));
  EXPECT_FALSE(idOf(R"({"id":"\ud83d"})") == idOf(R"({"id":"\ud83d\ude00"})"));
  EXPECT_FALSE(idOf(R"({"id":"5"})") == idOf(R"({"id":5})"));
  EXPECT_TRUE(idOf(R"({"id":-0})") == idOf(R"({"id":0})"));
  EXPECT_EQ(idOf(R"({"id":-0})").hash(), idOf(R"({"id":0})").hash());
  EXPECT_TRUE(idOf(R"({"id":1e-400})") == idOf(R"({"id":0})"));
}

}  // namespace
}  // namespace pawnforge
