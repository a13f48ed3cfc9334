// The opening table (data/openings.json) and the name of the opening a move list reaches.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pf::chess {

struct Opening {
  std::string eco;
  std::string name;
  bool operator==(const Opening&) const = default;
};

struct OpeningEntry {
  Opening opening;
  std::vector<std::string> moves;  // SAN from the start position
};

// Replaces the table with the file's entries; throws std::runtime_error (French text) when the
// file is missing or malformed, leaving the previous table in place. Safe to call at any time.
void loadOpenings(const std::filesystem::path& file);
// The data file used when nothing was loaded: $PAWNFORGE_DATA_DIR/openings.json at run time if
// that variable is set, else the data folder known at build time.
std::filesystem::path defaultOpeningsPath();
// The current table; loads the default file on first use (empty table if that fails).
std::vector<OpeningEntry> openingTable();

// Longest table entry that is a prefix of the list (exact texts), first one on a tie; nothing
// for an empty list or no match.
std::optional<Opening> lookupOpening(const std::vector<std::string>& sanList);

}  // namespace pf::chess
