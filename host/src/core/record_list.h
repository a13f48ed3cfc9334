#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "result.h"

namespace pawnforge {

// The saved-games list kept as JSON text (an array of records, newest first), changed one
// record at a time so the page never sends the whole document. Same rules as the page's
// library: the new records go first, then every stored record whose id none of them has,
// sorted by `timestamp`, newest first (stable, a missing one counting as 0), then cut to `cap`.
// A stored text that is not a JSON array counts as an empty list, as the page reads it.

inline constexpr const char* kBadRecords =
    "Parties invalides : un tableau JSON d'objets est attendu";

// `records`: a JSON array of objects. Returns the new document's text.
Result<std::string> upsertRecords(const std::optional<std::string>& stored,
                                  std::string_view records, std::size_t cap);

// Every record whose id is the text `id` removed; the others keep their order.
std::string removeRecords(const std::optional<std::string>& stored, std::string_view id);

}  // namespace pawnforge
