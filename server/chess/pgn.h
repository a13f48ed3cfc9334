// PGN reading: games with their tags and main line, and the header fields the records show.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pf::chess {

struct PgnGame {
  // Tags in the order written; names as written.
  std::vector<std::pair<std::string, std::string>> tags;
  // Main-line SAN, without move numbers, comments, annotation marks, variations or result;
  // castling written with zeros is given as "O-O" / "O-O-O".
  std::vector<std::string> sanMainLine;
  // For each main-line move, the "[%clk h:mm:ss(.f)]" value of the comment after it, in seconds.
  std::vector<std::optional<double>> clockSeconds;

  // First tag with exactly this name.
  std::optional<std::string> tag(std::string_view name) const;
};

// Every game of the text, in order; never fails (unreadable text gives what could be read).
std::vector<PgnGame> readPgn(std::string_view text);

struct PgnHeaders {
  std::string white = "Blancs";
  std::string black = "Noirs";
  std::optional<std::string> whiteElo, blackElo, result, date;
};

// Reads the tags from the raw text with the interface's rule: first `[Name "value"]` whose name
// matches without regard to case, followed by white space, value without a double quote,
// trimmed, empty meaning missing; `date` prefers UTCDate over Date.
PgnHeaders parsePgnHeaders(std::string_view text);

}  // namespace pf::chess
