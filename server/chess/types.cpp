/*
 * Converts colours, squares and piece roles to and from text, using the square numbering a1 = 0 to
 * h8 = 63 declared alongside these functions.
 */
#include "chess/types.h"

namespace pf::chess {

std::string_view colorName(Color c) {
  return c == Color::White ? "white" : "black";
}

std::string squareName(Square sq) {
  // The file and rank are added to 'a' and '1'. For example, square 12 has file 4 and rank 1,
  // giving "e2".
  return {static_cast<char>('a' + fileOf(sq)), static_cast<char>('1' + rankOf(sq))};
}

std::optional<Square> parseSquare(std::string_view text) {
  // Only two characters with a lower-case file are accepted, so "E2", "e9" and "e" give nothing.
  if (text.size() != 2 || text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8')
    return std::nullopt;
  return makeSquare(text[0] - 'a', text[1] - '1');
}

char roleChar(Role role) {
  // Indexes the letters by the enum's order, Pawn through King.
  return "pnbrqk"[static_cast<int>(role)];
}

std::optional<Role> roleFromChar(char c) {
  switch (c) {
    case 'p':
    case 'P':
      return Role::Pawn;
    case 'n':
    case 'N':
      return Role::Knight;
    case 'b':
    case 'B':
      return Role::Bishop;
    case 'r':
    case 'R':
      return Role::Rook;
    case 'q':
    case 'Q':
      return Role::Queen;
    case 'k':
    case 'K':
      return Role::King;
    default:
      return std::nullopt;
  }
}

}  // namespace pf::chess
