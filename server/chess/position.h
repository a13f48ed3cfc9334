// A playable standard-chess position: FEN, legal moves, UCI and SAN, game status.
// Texts are written exactly as the interface's rules library writes them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chess/types.h"

namespace pf::chess {

using Bitboard = std::uint64_t;

// Why a FEN text was refused.
enum class FenError : std::uint8_t {
  Unreadable,  // the text does not read as FEN ("FEN invalide")
  Illegal,     // it reads but the position is not playable ("Position illégale")
};

class Position {
 public:
  // Only playable positions: a non-empty board with exactly one king per side, the side not to
  // move not in check, no pawn on the first or eighth rank. Castling rights without their king
  // and rook are dropped, an en-passant square is kept only when a pawn could just have made
  // that double step. On refusal `error` (when
  // given) tells whether the text was unreadable or the position illegal.
  static std::optional<Position> fromFen(std::string_view fen, FenError* error = nullptr);
  static Position start();

  // FEN with the en-passant square only when an en-passant capture is legal, castling as
  // "KQkq" (or file letters for a rook that is not the outermost one), "-" when none.
  std::string fen() const;

  Color turn() const { return turn_; }
  std::optional<Piece> at(Square sq) const;
  int halfmoves() const { return halfmoves_; }
  int fullmoves() const { return fullmoves_; }
  // Square a pawn may capture en passant onto, if such a capture is legal now.
  std::optional<Square> legalEpSquare() const;

  // Castling moves appear once, as the king taking its own rook (e1h1).
  std::vector<Move> legalMoves() const;
  // Accepts castling as the two-square king step and as king takes own rook.
  bool isLegal(const Move& move) const;
  // The king-takes-rook form of a castling move; any other move unchanged.
  Move normalize(const Move& move) const;

  // UCI text of a legal move; nothing when it does not read or is not legal. A pawn reaching the
  // last rank needs its promotion letter.
  std::optional<Move> parseUci(std::string_view text) const;
  // The move as given (lower-case promotion letter); no normalisation, so e1g1 stays e1g1.
  static std::string uci(const Move& move);

  // SAN of a legal move with "+" or "#"; castling as "O-O" / "O-O-O"; "--" for an illegal move.
  std::string san(const Move& move) const;
  // Lenient SAN read: optional "x" or "-", "=", "+"/"#"; castling as "O-O" / "O-O-O". Returns
  // the one legal move it names (castling as king takes rook); nothing when none or several.
  std::optional<Move> parseSan(std::string_view text) const;

  // Plays a legal move (either castling form). Behaviour is undefined for illegal moves.
  void play(const Move& move);

  bool isCheck() const;
  bool isCheckmate() const;
  bool isStalemate() const;
  // Neither side can ever mate: only kings and at most one minor piece in total, or only
  // bishops all on squares of one colour.
  bool isInsufficientMaterial() const;
  // No legal move, or insufficient material.
  bool isGameOver() const;

  std::uint64_t perft(int depth) const;

  Bitboard occupied() const { return byColor_[0] | byColor_[1]; }
  Bitboard pieces(Color c) const { return byColor_[static_cast<int>(c)]; }
  Bitboard pieces(Color c, Role r) const {
    return byColor_[static_cast<int>(c)] & byRole_[static_cast<int>(r)];
  }
  // Pieces of `by` attacking `sq` with the current occupancy.
  Bitboard attackers(Square sq, Color by) const;
  // Rook squares that still carry a castling right.
  Bitboard castlingRights() const { return castlingRooks_; }

 private:
  // What move generation needs about the side to move's king.
  struct Context {
    std::optional<Square> king;
    Bitboard blockers = 0;  // lone pieces between the king and an enemy slider
    Bitboard checkers = 0;
  };

  Position() = default;
  void setPiece(Square sq, Piece p);
  void clearSquare(Square sq);
  std::optional<Square> kingOf(Color c) const;
  Bitboard kingAttackers(Square sq, Color attacker, Bitboard occupied) const;
  Context context() const;
  Bitboard dests(Square from, const Context& ctx) const;
  // The same for a piece of the side to move whose kind is known.
  Bitboard destsOf(Role role, Square from, const Context& ctx) const;
  bool hasDests(const Context& ctx) const;
  Bitboard castlingDest(int side, const Context& ctx) const;
  bool canCaptureEp(Square from, const Context& ctx) const;
  // 0 for the a-side, 1 for the h-side, when the move is a king move that castles.
  std::optional<int> castlingSide(const Move& move) const;
  void addCastle(Color c, int side, Square king, Square rook);
  void discardRook(Square sq);
  void discardColor(Color c);
  bool hasInsufficientMaterial(Color c) const;
  std::string sanWithoutSuffix(const Move& move) const;
  std::uint64_t perftCount(int depth) const;

  std::array<Bitboard, 2> byColor_{};
  std::array<Bitboard, 6> byRole_{};
  Bitboard castlingRooks_ = 0;
  // Castling rook square per colour and side (a-side, h-side), -1 when none.
  std::array<std::array<Square, 2>, 2> castleRook_{{{-1, -1}, {-1, -1}}};
  // Squares that must be empty for that castling.
  std::array<std::array<Bitboard, 2>, 2> castlePath_{};
  std::optional<Square> epSquare_;
  Color turn_ = Color::White;
  int halfmoves_ = 0;
  int fullmoves_ = 1;
};

// SAN of a variation played from `fen`, stopping at the first move that does not read or is
// not legal (empty when the FEN is not a playable position).
std::vector<std::string> pvToSan(std::string_view fen, const std::vector<std::string>& uciMoves);

}  // namespace pf::chess
