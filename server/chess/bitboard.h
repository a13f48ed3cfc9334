// Square sets as 64-bit words and the attack tables built on them (internal to the library).
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "chess/types.h"

namespace pf::chess {

using Bitboard = std::uint64_t;

// sq must be 0..63; a larger shift on a 64-bit word is undefined.
constexpr Bitboard bb(Square sq) {
  return Bitboard{1} << sq;
}
constexpr bool has(Bitboard b, Square sq) {
  return (b >> sq) & 1;
}
constexpr Bitboard rankBb(int rank) {
  // Rank 0 is the low byte; e.g. rank 7 is bits 56..63.
  return Bitboard{0xff} << (8 * rank);
}
constexpr Bitboard fileBb(int file) {
  // One bit per rank in the column; file 0 is bit 0 of each byte.
  return Bitboard{0x0101010101010101} << file;
}
constexpr Bitboard kBackranks = rankBb(0) | rankBb(7);
constexpr Bitboard kDarkSquares = 0xaa55aa55aa55aa55;
constexpr Bitboard kLightSquares = ~kDarkSquares;
constexpr Bitboard backrank(Color c) {
  return c == Color::White ? rankBb(0) : rankBb(7);
}

inline int popcount(Bitboard b) {
#if defined(__POPCNT__)
  return std::popcount(b);
#else
  // Built for any x86-64, std::popcount is a call into libgcc; perft counts leaves with it.
  b = b - ((b >> 1) & 0x5555555555555555);
  // The previous line leaves a 2-bit count per bit pair; this line sums pairs into 4-bit counts,
  // and the next sums those into byte counts.
  b = (b & 0x3333333333333333) + ((b >> 2) & 0x3333333333333333);
  b = (b + (b >> 4)) & 0x0f0f0f0f0f0f0f0f;
  // Multiplying by a 0x01 in every byte adds all eight byte counts into the top byte; the total of
  // at most 64 fits there.
  return static_cast<int>((b * 0x0101010101010101) >> 56);
#endif
}
// On an empty set countr_zero gives 64, so lsb gives 64 and msb gives -1, neither a square;
// callers test b first.
inline Square lsb(Bitboard b) {
  return std::countr_zero(b);
}
inline Square msb(Bitboard b) {
  return 63 - std::countl_zero(b);
}
inline bool moreThanOne(Bitboard b) {
  // b - 1 clears the lowest set bit, so anything left means a second bit. Empty and single-bit
  // sets both give false.
  return (b & (b - 1)) != 0;
}
// Yields squares in ascending order while emptying b; b must be non-empty.
inline Square popLsb(Bitboard& b) {
  const Square sq = lsb(b);
  b &= b - 1;
  return sq;
}

namespace detail {

template <typename F>
constexpr std::array<Bitboard, 64> tabulate(F f) {
  std::array<Bitboard, 64> t{};
  for (Square sq = 0; sq < 64; ++sq) t[sq] = f(sq);
  return t;
}

// The file-distance test rejects steps that wrap across the board edge. For h1 (7) + 9 = 16 (a3),
// the file distance is 7, so a3 is dropped; genuine king and knight steps move at most 2 files.
constexpr Bitboard stepRange(Square sq, std::initializer_list<int> deltas) {
  Bitboard b = 0;
  for (int d : deltas) {
    const int to = sq + d;
    const int df = fileOf(sq) - (to & 7);
    if (to >= 0 && to < 64 && df <= 2 && df >= -2) b |= bb(to);
  }
  return b;
}

// Squares reached from sq stepping (df, dr) until the edge, sq excluded.
constexpr Bitboard line(Square sq, int df, int dr) {
  Bitboard b = 0;
  for (int f = fileOf(sq) + df, r = rankOf(sq) + dr; f >= 0 && f < 8 && r >= 0 && r < 8;
       f += df, r += dr)
    b |= bb(makeSquare(f, r));
  return b;
}

constexpr auto kKing = tabulate([](Square s) {
  return stepRange(s, {-9, -8, -7, -1, 1, 7, 8, 9});
});
constexpr auto kKnight = tabulate([](Square s) {
  return stepRange(s, {-17, -15, -10, -6, 6, 10, 15, 17});
});
// The first table steps up the board (+7, +9), the second down; it is indexed by the Color's
// integer value.
constexpr std::array<std::array<Bitboard, 64>, 2> kPawn = {
    tabulate([](Square s) {
      return stepRange(s, {7, 9});
    }),
    tabulate([](Square s) {
      return stepRange(s, {-7, -9});
    }),
};
// The four ranges exclude sq itself, which hyperbola and kRay rely on.
constexpr auto kFileRange = tabulate([](Square s) { return line(s, 0, 1) | line(s, 0, -1); });
constexpr auto kRankRange = tabulate([](Square s) { return line(s, 1, 0) | line(s, -1, 0); });
constexpr auto kDiagRange = tabulate([](Square s) { return line(s, 1, 1) | line(s, -1, -1); });
constexpr auto kAntiRange = tabulate([](Square s) { return line(s, 1, -1) | line(s, -1, 1); });

// Sliding attacks along one line through sq (hyperbola quintessence; byte swap mirrors ranks,
// which suits files and diagonals but not ranks).
inline Bitboard hyperbola(Square sq, Bitboard range, Bitboard occupied) {
  // Subtracting the slider's bit from the blockers on the line flips every bit up to and including
  // the first blocker above sq. The byte-swapped board does the same for the downward direction,
  // and XOR with masking keeps only the squares attacked.
  const Bitboard o = range & occupied;
  const Bitboard fwd = o - bb(sq);
  const Bitboard rev = __builtin_bswap64(o) - bb(sq ^ 56);
  return (fwd ^ __builtin_bswap64(rev)) & range;
}

// Attacks along a rank, by file index and the rank's occupancy (the slider's bit ignored).
constexpr std::array<std::array<std::uint8_t, 64>, 8> kRankTable = [] {
  std::array<std::array<std::uint8_t, 64>, 8> t{};
  for (int file = 0; file < 8; ++file)
    for (int inner = 0; inner < 64; ++inner) {
      // The index holds only files 1..6, because an edge square never blocks anything beyond
      // itself; shifting left by one puts them back at their file bits. Each loop includes the
      // blocker and then stops.
      const int occ = inner << 1;
      int a = 0;
      for (int f = file + 1; f < 8; ++f) {
        a |= 1 << f;
        if (occ & (1 << f)) break;
      }
      for (int f = file - 1; f >= 0; --f) {
        a |= 1 << f;
        if (occ & (1 << f)) break;
      }
      t[file][inner] = static_cast<std::uint8_t>(a);
    }
  return t;
}();

}  // namespace detail

inline Bitboard kingAttacks(Square sq) {
  return detail::kKing[sq];
}
inline Bitboard knightAttacks(Square sq) {
  return detail::kKnight[sq];
}
inline Bitboard pawnAttacks(Color c, Square sq) {
  return detail::kPawn[static_cast<int>(c)][sq];
}

inline Bitboard rankAttacks(Square sq, Bitboard occupied) {
  const int shift = 8 * rankOf(sq);
  // Example: a rook on d1 with pieces on b1 and g1. Bits 1 and 6 shift down to give inner 33, and
  // the table gives files b, c, e, f, g.
  const auto inner = static_cast<unsigned>((occupied >> (shift + 1)) & 63);
  return Bitboard{detail::kRankTable[fileOf(sq)][inner]} << shift;
}
inline Bitboard bishopAttacks(Square sq, Bitboard occupied) {
  return detail::hyperbola(sq, detail::kDiagRange[sq], occupied) |
         detail::hyperbola(sq, detail::kAntiRange[sq], occupied);
}
inline Bitboard rookAttacks(Square sq, Bitboard occupied) {
  return detail::hyperbola(sq, detail::kFileRange[sq], occupied) | rankAttacks(sq, occupied);
}
inline Bitboard queenAttacks(Square sq, Bitboard occupied) {
  return bishopAttacks(sq, occupied) | rookAttacks(sq, occupied);
}

inline Bitboard attacks(Piece p, Square sq, Bitboard occupied) {
  switch (p.role) {
    case Role::Pawn:
      return pawnAttacks(p.color, sq);
    case Role::Knight:
      return knightAttacks(sq);
    case Role::Bishop:
      return bishopAttacks(sq, occupied);
    case Role::Rook:
      return rookAttacks(sq, occupied);
    case Role::Queen:
      return queenAttacks(sq, occupied);
    case Role::King:
      return kingAttacks(sq);
  }
  // Only reached for a role value outside the enum.
  return 0;
}

// The whole line through a and b (a included), empty when they share no line.
constexpr std::array<std::array<Bitboard, 64>, 64> kRay = [] {
  std::array<std::array<Bitboard, 64>, 64> t{};
  for (Square a = 0; a < 64; ++a)
    for (Square b = 0; b < 64; ++b) {
      // For a == b no range contains a, so the ray stays empty.
      for (const auto* range :
           {&detail::kRankRange, &detail::kAntiRange, &detail::kDiagRange, &detail::kFileRange})
        if (has((*range)[a], b)) {
          t[a][b] = (*range)[a] | bb(a);
          break;
        }
    }
  return t;
}();

// Squares strictly between a and b on their shared line.
constexpr std::array<std::array<Bitboard, 64>, 64> kBetween = [] {
  std::array<std::array<Bitboard, 64>, 64> t{};
  for (Square a = 0; a < 64; ++a)
    for (Square b = 0; b < 64; ++b) {
      const Square lo = a < b ? a : b, hi = a < b ? b : a;
      // span holds bits lo to hi-1. Example a1 (0), d1 (3): the ray is rank 1, span is bits 0..2,
      // and dropping the lowest bit leaves b1 and c1. Squares not on a line have an empty ray, so
      // they give 0.
      const Bitboard span = (~Bitboard{0} << lo) ^ (~Bitboard{0} << hi);
      const Bitboard r = kRay[a][b] & span;
      t[a][b] = r & (r - 1);  // drop the lower end
    }
  return t;
}();

inline Bitboard ray(Square a, Square b) {
  return kRay[a][b];
}
inline Bitboard between(Square a, Square b) {
  return kBetween[a][b];
}

}  // namespace pf::chess
