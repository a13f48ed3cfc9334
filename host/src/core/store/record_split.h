#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace pawnforge {

// One saved game of a JSON array, as the library keeps it: its exact bytes, and the two members
// the list is ordered and merged by.
struct RecordItem {
  std::string_view text;  // the object's bytes, exactly as sent
  // Compared the way the page's merge compares `id` values: a text id is itself; any other kind
  // gets a marker no text id can carry, and an object or array id matches nothing.
  std::string idKey;
  double timestamp = 0;  // a missing, non-numeric or non-finite `timestamp` counts as 0
};

inline constexpr const char* kBadRecords =
    "Parties invalides : un tableau JSON d'objets est attendu";

// The objects of a JSON array text, in order, parsed by nlohmann-json. With `objectsOnly`, any
// other element, or text that is not one JSON array, fails with kBadRecords; without it, other
// elements are skipped (and counted) and a syntax error names the byte where it was found.
struct SplitRecords {
  std::vector<RecordItem> items;
  std::size_t skipped = 0;
};
Result<SplitRecords> splitRecords(std::string_view array, bool objectsOnly);

// The id key of a record whose id is the text `id`.
inline std::string textIdKey(std::string_view id) {
  return std::string(id);
}

}  // namespace pawnforge
