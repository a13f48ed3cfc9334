#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pawnforge {

// Reading JSON text without building values: large stored documents are checked and split
// where they lie, and handed on as the very bytes they are. The grammar is the one the page's
// JSON.parse accepts (lone surrogate escapes included); nesting depth is not limited.

// One JSON value, with white space around it allowed.
bool isJsonText(std::string_view text);

// A record's `id` as the page compares them (strict equality): texts by their characters,
// numbers by value; objects and arrays never equal anything.
struct RecordId {
  enum class Kind { Absent, Text, Number, Null, True, False, Composite };
  Kind kind = Kind::Absent;
  std::string text;  // Text: the decoded characters (UTF-8, lone surrogates kept as such)
  double number = 0;

  bool operator==(const RecordId& other) const;
  std::size_t hash() const;
};

// One element of a JSON array: its exact text, and for an object its last `id` member and its
// `timestamp` (a number; anything else counts as 0, as in the page's sort).
struct ArrayItem {
  std::string_view text;
  RecordId id;
  double timestamp = 0;
};

// The elements of a JSON array text (white space around it allowed), or nothing when the text
// is not exactly one JSON array. The items point into `text`.
std::optional<std::vector<ArrayItem>> splitJsonArray(std::string_view text);

}  // namespace pawnforge
