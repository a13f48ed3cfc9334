// Plain chess values shared by the rules, the notation and the server.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pf::chess {

enum class Color : std::uint8_t { White, Black };
enum class Role : std::uint8_t { Pawn, Knight, Bishop, Rook, Queen, King };

struct Piece {
  Color color;
  Role role;
  bool operator==(const Piece&) const = default;
};

// a1 = 0, b1 = 1, ..., h8 = 63.
using Square = int;

// A move as the board or the engine gives it. Castling may be written either as the king's
// two-square step (e1g1) or as the king taking its own rook (e1h1); both are legal.
struct Move {
  Square from = 0;
  Square to = 0;
  std::optional<Role> promotion;
  bool operator==(const Move&) const = default;
};

constexpr Color opposite(Color c) {
  return c == Color::White ? Color::Black : Color::White;
}
constexpr int fileOf(Square sq) {
  return sq & 7;
}
constexpr int rankOf(Square sq) {
  return sq >> 3;
}
constexpr Square makeSquare(int file, int rank) {
  return rank * 8 + file;
}

// "white" / "black", as the records write colours.
std::string_view colorName(Color c);
// "a1".."h8".
std::string squareName(Square sq);
// "a1".."h8" to a square; nothing for anything else.
std::optional<Square> parseSquare(std::string_view text);
// Lower-case letter of a role: 'p', 'n', 'b', 'r', 'q', 'k'.
char roleChar(Role role);
// Either case of a role letter; nothing for any other character.
std::optional<Role> roleFromChar(char c);

}  // namespace pf::chess
