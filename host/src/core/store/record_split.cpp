/*
 * Splits a JSON array text into its object elements while keeping each element's exact bytes.
 * splitRecords feeds the text to nlohmann's SAX parser through TrackedIterator, which stores the
 * address just past each character read in one shared pointer. Splitter reads that pointer at each
 * record's '{' and matching '}' to cut out its bytes, and notes which member a value belongs to so
 * that the id and timestamp are caught as they pass. Any event returning false stops the parse,
 * which is how a non-array, or a non-object element under objectsOnly, is refused. The item views
 * point into the input text, so that text must outlive the result.
 */
#include "record_split.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <nlohmann/json.hpp>

namespace pawnforge {

namespace {

using nlohmann::json;

// A character iterator that tells where the parser has read to: nlohmann's SAX events carry no
// byte offsets, and a record must keep its exact bytes rather than be dumped again.
struct TrackedIterator {
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  // Every copy shares readTo, so whichever copy the parser advances, the position lands in one
  // place.
  const char* at;
  const char** readTo;

  reference operator*() const { return *at; }
  // After '{' is consumed, the shared pointer sits one byte past it.
  TrackedIterator& operator++() {
    *readTo = ++at;
    return *this;
  }
  TrackedIterator operator++(int) {
    TrackedIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const TrackedIterator& other) const { return at == other.at; }
  bool operator!=(const TrackedIterator& other) const { return at != other.at; }
};

struct TrackedText {
  TrackedIterator first, last;
  TrackedIterator begin() const { return first; }
  TrackedIterator end() const { return last; }
};

// Depth 0: outside the array; 1: inside it; 2: inside one of its elements.
class Splitter : public nlohmann::json_sax<json> {
 public:
  // objectsOnly decides whether a non-object element refuses the whole array or is only counted in
  // result.skipped.
  Splitter(const char* const* readTo, bool objectsOnly)
      : readTo_(readTo), objectsOnly_(objectsOnly) {}

  SplitRecords result;
  bool refused = false;
  std::size_t errorAt = 0;
  bool parseError = false;

  bool null() override { return scalar("\x1fnull"); }
  bool boolean(bool value) override {
    return scalar(value ? "\x1ftrue"
                        : "\x1f"
                          "false");
  }
  bool number_integer(number_integer_t value) override {
    return number(static_cast<double>(value), std::to_string(value));
  }
  bool number_unsigned(number_unsigned_t value) override {
    return number(static_cast<double>(value), std::to_string(value));
  }
  bool number_float(number_float_t value, const string_t&) override {
    // The page compares numbers, not their spelling: 1.0 and 1 are one id.
    const bool whole =
        std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9e15;
    // For example, 42.0 is spelled "42", the same key as the integer 42, while 1.5 keeps json's
    // spelling; at or beyond 9e15 json's spelling is kept, so the int64 cast never overflows.
    return number(value,
                  whole ? std::to_string(static_cast<std::int64_t>(value)) : json(value).dump());
  }
  // A text id is its own key, with no marker; a text timestamp counts as 0.
  bool string(string_t& value) override {
    if (depth_ == 2 && member_ == Member::Id) current_.idKey = value;
    if (depth_ == 2 && member_ == Member::Time) current_.timestamp = 0;
    member_ = Member::Other;
    return topLevelScalar();
  }
  bool binary(binary_t&) override { return scalar("\x1f"); }

  // A '{' at depth 1 opens a record, whose id keeps a marked key for a missing id until an id
  // member replaces it. An object id gets a counter-made key, so it never matches another record's
  // id.
  bool start_object(std::size_t) override {
    if (depth_ == 0) return refuse();  // not an array at all
    if (depth_ == 1) {
      start_ = *readTo_ - 1;  // the '{' just read
      current_ = RecordItem{};
      current_.idKey = "\x1fundefined";
    } else if (depth_ == 2 && member_ == Member::Id) {
      current_.idKey = uniqueKey();
    }
    member_ = Member::Other;
    ++depth_;
    return true;
  }
  bool end_object() override {
    // Only the '}' that brings depth back to 1 closes a record; readTo is then just past it, so
    // the view runs from '{' to '}' inclusive.
    if (--depth_ == 1) {
      current_.text = std::string_view(start_, static_cast<std::size_t>(*readTo_ - start_));
      result.items.push_back(std::move(current_));
    }
    return true;
  }
  bool start_array(std::size_t) override {
    if (depth_ == 1) {
      if (objectsOnly_) return refuse();
      ++result.skipped;
    }
    if (depth_ == 2 && member_ == Member::Id) current_.idKey = uniqueKey();
    member_ = Member::Other;
    ++depth_;
    return true;
  }
  bool end_array() override {
    --depth_;
    return true;
  }
  bool key(string_t& name) override {
    if (depth_ == 2)
      member_ = name == "id" ? Member::Id : name == "timestamp" ? Member::Time : Member::Other;
    return true;
  }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception&) override {
    parseError = true;
    errorAt = position;
    return false;
  }

 private:
  enum class Member { Other, Id, Time };

  bool refuse() {
    refused = true;
    return false;
  }
  // An element that is a number, a text, true, false or null.
  bool topLevelScalar() {
    if (depth_ == 0) return refuse();  // not an array at all
    if (depth_ == 1) {
      if (objectsOnly_) return refuse();
      ++result.skipped;
    }
    return true;
  }
  // Each of null, true and false gets a marked key, so it never equals a text id of the same word.
  bool scalar(const char* idKey) {
    if (depth_ == 2 && member_ == Member::Id) current_.idKey = idKey;
    member_ = Member::Other;
    return topLevelScalar();
  }
  // The marker keeps the number 7 apart from the text "7"; only a finite number sets the
  // timestamp.
  bool number(double value, const std::string& spelled) {
    if (depth_ == 2 && member_ == Member::Id) current_.idKey = "\x1fn" + spelled;
    if (depth_ == 2 && member_ == Member::Time)
      current_.timestamp = std::isfinite(value) ? value : 0;
    member_ = Member::Other;
    return topLevelScalar();
  }
  std::string uniqueKey() { return "\x1fo" + std::to_string(++objects_); }

  const char* const* readTo_;
  bool objectsOnly_;
  int depth_ = 0;
  Member member_ = Member::Other;
  const char* start_ = nullptr;
  RecordItem current_;
  std::uint64_t objects_ = 0;
};

}  // namespace

Result<SplitRecords> splitRecords(std::string_view array, bool objectsOnly) {
  const char* readTo = array.data();
  TrackedText text{{array.data(), &readTo}, {array.data() + array.size(), &readTo}};
  Splitter splitter(&readTo, objectsOnly);
  // The first event must open the array: anything else is refused by the scalar or object path.
  const bool parsed = json::sax_parse(text, &splitter);
  // A top-level {} is refused, not a syntax error, so it gets kBadRecords in either mode; only a
  // syntax error without objectsOnly reports its byte.
  if (!parsed || splitter.refused) {
    if (splitter.parseError && !objectsOnly)
      return fail("ce n'est pas un tableau JSON valide (erreur vers l'octet " +
                  std::to_string(splitter.errorAt) + ")");
    return fail(kBadRecords);
  }
  return std::move(splitter.result);
}

}  // namespace pawnforge
