/*
 * Tests upsertRecords and removeRecords against the order the page keeps for its saved games.
 * Records are written as JSON text by game. Results are read back as ids, or compared as raw text
 * where bytes matter. The upsert helper reports a failed result and returns an empty string, so
 * later comparisons fail too.
 */
#include "record_list.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace pawnforge {
namespace {

using nlohmann::json;

// A record as the page stores it; `extra` lands inside the object.
std::string game(const std::string& id, long long timestamp, const std::string& extra = "") {
  // extra is raw member text set before the closing brace: game("b", 50, "\"pgn\":\"x\"") gives
  // {"id":"b","timestamp":50,"pgn":"x"}.
  return R"({"id":")" + id + R"(","timestamp":)" + std::to_string(timestamp) +
         (extra.empty() ? "" : "," + extra) + "}";
}

std::vector<std::string> idsOf(const std::string& text) {
  std::vector<std::string> ids;
  // Ids are dumped as JSON, so a text id keeps its quotes ("a") and the number 5 reads 5. A
  // non-object or an object without an id reads as -.
  for (const auto& record : json::parse(text))
    ids.push_back(record.is_object() && record.contains("id") ? record["id"].dump() : "-");
  return ids;
}

std::string upsert(const std::optional<std::string>& stored, const std::string& records,
                   std::size_t cap = 20000) {
  auto text = upsertRecords(stored, records, cap);
  EXPECT_TRUE(text.ok()) << text.error();
  return text.ok() ? text.value() : "";
}

// New records go first, then the stored ones whose id none of them has, then a stable sort newest
// first. So d at 200 stays ahead of b at 200, and a missing timestamp sorts as 0, last.
TEST(RecordListTest, UpsertFollowsTheLibraryOrderRules) {
  const std::string stored =
      "[" + game("c", 300) + "," + game("b", 200) + "," + game("a", 100) + "]";
  struct Case {
    std::string name;
    std::string records;
    std::vector<std::string> ids;
  };
  const std::vector<Case> cases = {
      {"a newer game goes first", "[" + game("d", 400) + "]", {"\"d\"", "\"c\"", "\"b\"", "\"a\""}},
      {"an older game goes by its time",
       "[" + game("d", 150) + "]",
       {"\"c\"", "\"b\"", "\"d\"", "\"a\""}},
      {"an equal time puts the new game ahead",
       "[" + game("d", 200) + "]",
       {"\"c\"", "\"d\"", "\"b\"", "\"a\""}},
      {"a known id is replaced where its time puts it",
       "[" + game("b", 50, R"("pgn":"x")") + "]",
       {"\"c\"", "\"a\"", "\"b\""}},
      {"a resumed game keeping its time keeps its place",
       "[" + game("b", 200, R"("pgn":"y")") + "]",
       {"\"c\"", "\"b\"", "\"a\""}},
      {"a missing timestamp counts as 0", R"([{"id":"d"}])", {"\"c\"", "\"b\"", "\"a\"", "\"d\""}},
      {"several at once keep their given order on ties",
       "[" + game("e", 100) + "," + game("d", 100) + "]",
       {"\"c\"", "\"b\"", "\"e\"", "\"d\"", "\"a\""}},
      {"nothing to add leaves the list", "[]", {"\"c\"", "\"b\"", "\"a\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = upsert(stored, c.records);
    EXPECT_EQ(idsOf(text), c.ids);
  }
  // The replaced record is the new one, whole.
  const json replaced = json::parse(upsert(stored, "[" + game("b", 50, R"("pgn":"x")") + "]"));
  // b at 50 sorts after a at 100, so it is third, and it carries the new pgn.
  EXPECT_EQ(replaced[2], json::parse(game("b", 50, R"("pgn":"x")")));
}

// The cut follows the sort. With g9..g0 at 9..0, a new game at 100 and cap 3 keeps new, g9, g8. A
// game at -1 is the eleventh of ten and is dropped.
TEST(RecordListTest, CapKeepsTheNewestAndStoredRecordsKeepTheirBytes) {
  std::string stored = "[";
  for (int i = 9; i >= 0; --i) stored += (i < 9 ? "," : "") + game("g" + std::to_string(i), i);
  stored += "]";
  EXPECT_EQ(idsOf(upsert(stored, "[" + game("new", 100) + "]", 3)),
            (std::vector<std::string>{"\"new\"", "\"g9\"", "\"g8\""}));
  EXPECT_EQ(idsOf(upsert(stored, "[" + game("old", -1) + "]", 10)).back(), "\"g0\"");
  EXPECT_EQ(upsert(stored, "[" + game("x", 1) + "]", 0), "[]");

  // Records keep the text they were stored with (escapes, spacing inside, field order).
  const std::string odd = R"({ "pgn" : "\u00e9", "id" : "odd" , "timestamp" : 5 })";
  // Stored records keep their bytes, but the text between entries becomes a bare comma.
  const std::string text =
      upsert("[ " + odd + " ,\n" + game("a", 1) + " ]", "[" + game("b", 9) + "]");
  EXPECT_EQ(text, "[" + game("b", 9) + "," + odd + "," + game("a", 1) + "]");
}

// The new a replaces the stored a. The stable sort gives timestamp 9, a at 6, id 5, then null and
// 7 at 0 in stored order.
TEST(RecordListTest, WhateverThePageKeepsTheHostKeeps) {
  // Entries that are not games stay where the page's reader leaves them (timestamp 0).
  const std::string stored =
      R"([null,{"id":"a","timestamp":5},7,{"timestamp":9},{"id":5,"timestamp":1}])";
  EXPECT_EQ(upsert(stored, "[" + game("a", 6) + "]"),
            R"([{"timestamp":9},)" + game("a", 6) + R"(,{"id":5,"timestamp":1},null,7])");
  // The id 5 (a number) is not the id "5" (a text).
  EXPECT_EQ(idsOf(upsert(stored, R"([{"id":"5","timestamp":1}])")).size(), 6u);
  // A record without an id replaces every stored entry without one (undefined matches
  // undefined in the page), entries that are not objects included.
  EXPECT_EQ(idsOf(upsert(stored, R"([{"timestamp":2}])")),
            (std::vector<std::string>{"\"a\"", "-", "5"}));
}

// Absent, empty, unparsable, object and truncated stored texts all act as an empty list.
TEST(RecordListTest, StoredTextThatIsNoListCountsAsEmpty) {
  for (const std::optional<std::string>& stored :
       {std::optional<std::string>{}, std::optional<std::string>{""},
        std::optional<std::string>{"not json"}, std::optional<std::string>{R"({"id":"a"})"},
        std::optional<std::string>{"[1,"}}) {
    SCOPED_TRACE(stored.value_or("(absent)"));
    EXPECT_EQ(upsert(stored, "[" + game("a", 1) + "]"), "[" + game("a", 1) + "]");
    EXPECT_EQ(removeRecords(stored, "a"), "[]");
  }
}

// The records must be one whole JSON array of objects, or the result is kBadRecords.
TEST(RecordListTest, RecordsThatAreNoListOfObjectsAreRefused) {
  for (const std::string records : {"", "{}", R"({"id":"a"})", "[1]", R"([{"id":"a"},null])",
                                    R"([{"id":"a"})", R"([{"id":"a"}] x)"}) {
    SCOPED_TRACE(records);
    auto result = upsertRecords(std::string("[]"), records, 10);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), kBadRecords);
  }
}

// Only text ids match: both a records go, while "5" does not remove the number id 5.
TEST(RecordListTest, RemoveTakesOutEveryRecordOfThatTextId) {
  const std::string stored =
      "[" + game("a", 3) + "," + game("b", 2) + R"(,{"id":5},)" + game("a", 1) + R"(,null])";
  EXPECT_EQ(removeRecords(stored, "a"), "[" + game("b", 2) + R"(,{"id":5},null])");
  EXPECT_EQ(removeRecords(stored, "5"), stored);
  EXPECT_EQ(removeRecords(stored, "zz"), stored);
}

}  // namespace
}  // namespace pawnforge
