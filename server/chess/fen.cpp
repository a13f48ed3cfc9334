// FEN reading and writing, with the same leniency and the same output as the interface.
#include <algorithm>

#include "chess/bitboard.h"
#include "chess/jstext.h"
#include "chess/position.h"

namespace pf::chess {

namespace {

constexpr int idx(Color c) {
  return static_cast<int>(c);
}

// /^\d{1,4}$/
std::optional<int> parseSmallUint(std::string_view s) {
  if (s.empty() || s.size() > 4) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

std::optional<Piece> charToPiece(char c) {
  const std::optional<Role> role = roleFromChar(c);
  if (!role) return std::nullopt;
  // A lowercase ASCII letter gives Black and any other character gives White; roleFromChar decides
  // which letters name a role.
  return Piece{(c >= 'a' && c <= 'z') ? Color::Black : Color::White, *role};
}

// Squares held only while parsing, because parseCastling must look at the rooks and kings before
// any Position exists.
struct Board {
  std::array<std::optional<Piece>, 64> squares{};
  Bitboard of(Color c, std::optional<Role> r = std::nullopt) const {
    Bitboard b = 0;
    for (Square sq = 0; sq < 64; ++sq)
      if (squares[sq] && squares[sq]->color == c && (!r || squares[sq]->role == *r)) b |= bb(sq);
    return b;
  }
};

// Ranks are read from 8 down to 1. A '/' is a separator only after exactly eight files, and digits
// may push file past 8, which makes the next piece or the final test fail. The board is complete
// only when the last rank ends at file 8, e.g. "8/8/8/8/8/8/8/8".
bool parseBoard(std::string_view part, Board& board) {
  int rank = 7, file = 0;
  for (std::size_t i = 0; i < part.size(); ++i) {
    const char c = part[i];
    if (c == '/' && file == 8) {
      file = 0;
      --rank;
    } else if (c >= '1' && c <= '9') {
      file += c - '0';
    } else {
      if (file >= 8 || rank < 0) return false;
      const std::optional<Piece> piece = charToPiece(c);
      if (!piece) return false;
      // A '~' after a piece is skipped.
      if (i + 1 < part.size() && part[i + 1] == '~') ++i;  // promoted marker, not kept
      board.squares[file + rank * 8] = piece;
      ++file;
    }
  }
  return rank == 0 && file == 8;
}

// Pocket contents are only checked and then dropped: at most 64 characters, each a piece letter.
bool validPockets(std::string_view part) {
  if (part.size() > 64) return false;
  for (char c : part)
    if (!charToPiece(c)) return false;
  return true;
}

// Three-check counters ("+1+2" or "2+3"): read only to refuse malformed text.
bool validRemainingChecks(std::string_view part) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  // Splits on '+' and keeps empty parts: "+1+2" gives "", "1", "2" and "2+3" gives "2", "3". Each
  // count must be 0..3.
  for (std::size_t i = 0; i <= part.size(); ++i)
    if (i == part.size() || part[i] == '+') {
      pieces.push_back(part.substr(start, i - start));
      start = i + 1;
    }
  const auto ok = [](std::string_view s) {
    const std::optional<int> v = parseSmallUint(s);
    return v && *v <= 3;
  };
  if (pieces.size() == 3 && pieces[0].empty()) return ok(pieces[1]) && ok(pieces[2]);
  if (pieces.size() == 2) return ok(pieces[0]) && ok(pieces[1]);
  return false;
}

// Each right is stored as a rook square. A file letter in either case names that file directly.
// For K or Q the outermost rook or king on the back rank on that side is taken; if it is a king
// rather than a rook, the corner square is used. E.g. 'K' with the king on e1 and no rook beyond
// it gives h1.
std::optional<Bitboard> parseCastling(const Board& board, std::string_view part) {
  Bitboard rights = 0;
  if (part == "-") return rights;
  for (char c : part) {
    const bool white = !(c >= 'a' && c <= 'z');
    const char lower = static_cast<char>(white && c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const Color color = white ? Color::White : Color::Black;
    const int rank = white ? 0 : 7;
    if (lower >= 'a' && lower <= 'h') {
      rights |= bb(makeSquare(lower - 'a', rank));
    } else if (lower == 'k' || lower == 'q') {
      const Bitboard rooks = board.of(color, Role::Rook) & backrank(color);
      const Bitboard rooksAndKings = (rooks | board.of(color, Role::King)) & backrank(color);
      Square fallback = makeSquare(lower == 'k' ? 7 : 0, rank);
      if (rooksAndKings) {
        const Square candidate = lower == 'k' ? msb(rooksAndKings) : lsb(rooksAndKings);
        if (board.squares[candidate]->role == Role::Rook) fallback = candidate;
      }
      rights |= bb(fallback);
    } else {
      // Any other character, including '-' inside a longer field, refuses the whole field.
      return std::nullopt;
    }
  }
  // At most two rights per colour.
  if (popcount(rights & rankBb(0)) > 2 || popcount(rights & rankBb(7)) > 2) return std::nullopt;
  return rights;
}

// Returns the index of the (n+1)th occurrence, or npos if there are fewer. With n = 7 it finds an
// eighth slash, which sets pockets off as a ninth board segment.
std::size_t nthIndexOf(std::string_view s, char c, int n) {
  std::size_t i = s.find(c);
  while (n-- > 0 && i != std::string_view::npos) i = s.find(c, i + 1);
  return i;
}

}  // namespace

std::optional<Position> Position::fromFen(std::string_view fen, FenError* error) {
  const auto fail = [&](FenError e) -> std::optional<Position> {
    if (error) *error = e;
    return std::nullopt;
  };
  // Underscores count as separators as well as white space.
  const std::vector<std::string_view> parts = jsSplitSpaces(fen, true);
  std::size_t next = 0;
  const auto shift = [&]() -> std::optional<std::string_view> {
    if (next >= parts.size()) return std::nullopt;
    return parts[next++];
  };

  // Board, with optional crazyhouse pockets that standard chess ignores.
  std::string_view boardPart = *shift();
  bool pocketsOk = true;
  // The bracketed form "board[pockets]".
  if (!boardPart.empty() && boardPart.back() == ']') {
    const std::size_t open = boardPart.find('[');
    if (open == std::string_view::npos) return fail(FenError::Unreadable);
    pocketsOk = validPockets(boardPart.substr(open + 1, boardPart.size() - open - 2));
    boardPart = boardPart.substr(0, open);
  } else if (const std::size_t slash = nthIndexOf(boardPart, '/', 7);
             slash != std::string_view::npos) {
    pocketsOk = validPockets(boardPart.substr(slash + 1));
    boardPart = boardPart.substr(0, slash);
  }
  Board board;
  const bool boardOk = parseBoard(boardPart, board);

  Color turn = Color::White;
  if (const auto t = shift(); t && *t != "w") {
    if (*t != "b") return fail(FenError::Unreadable);
    turn = Color::Black;
  }
  if (!boardOk) return fail(FenError::Unreadable);

  // A missing field means no rights. A castling field that does not parse leaves nullopt, and that
  // error is reported only after every field has been read.
  std::optional<Bitboard> rights = Bitboard{0};
  if (const auto c = shift()) rights = parseCastling(board, *c);

  std::optional<Square> ep;
  if (const auto e = shift(); e && *e != "-") {
    ep = parseSquare(*e);
    if (!ep) return fail(FenError::Unreadable);
  }

  std::optional<std::string_view> halfPart = shift();
  bool earlyChecks = false, checksOk = true;
  // A '+' in the fifth field means three-check counters come before the clocks, so the clocks move
  // one field along, and a trailing counters field is then refused.
  if (halfPart && halfPart->find('+') != std::string_view::npos) {
    earlyChecks = true;
    checksOk = validRemainingChecks(*halfPart);
    halfPart = shift();
  }
  // Missing clocks default to halfmove 0 and fullmove 1, so "board w - -" is accepted.
  const std::optional<int> halfmoves = halfPart ? parseSmallUint(*halfPart) : 0;
  if (!halfmoves) return fail(FenError::Unreadable);
  const std::optional<std::string_view> fullPart = shift();
  const std::optional<int> fullmoves = fullPart ? parseSmallUint(*fullPart) : 1;
  if (!fullmoves) return fail(FenError::Unreadable);
  if (const auto checksPart = shift()) {
    if (earlyChecks) return fail(FenError::Unreadable);
    checksOk = validRemainingChecks(*checksPart);
  }
  if (next < parts.size()) return fail(FenError::Unreadable);
  if (!pocketsOk || !rights || !checksOk) return fail(FenError::Unreadable);

  Position pos;
  for (Square sq = 0; sq < 64; ++sq)
    if (board.squares[sq]) pos.setPiece(sq, *board.squares[sq]);
  pos.turn_ = turn;
  pos.halfmoves_ = *halfmoves;
  // A fullmove number of 0 is raised to 1.
  pos.fullmoves_ = std::max(1, *fullmoves);

  // Castling rights only for a king on its back rank with rooks of its colour beside it.
  const Bitboard rooksWithRights = *rights & pos.byRole_[static_cast<int>(Role::Rook)];
  for (Color c : {Color::White, Color::Black}) {
    const std::optional<Square> king = pos.kingOf(c);
    if (!king || !has(backrank(c), *king)) continue;
    const Bitboard side = rooksWithRights & pos.byColor_[idx(c)] & backrank(c);
    if (!side) continue;
    if (lsb(side) < *king) pos.addCastle(c, 0, *king, lsb(side));
    if (*king < msb(side)) pos.addCastle(c, 1, *king, msb(side));
  }

  // An en-passant square only where a pawn of the other side could have just double-stepped.
  if (ep) {
    // With White to move the square must be on the sixth rank. The pawn must stand one rank beyond
    // it and the square behind it must be empty. Otherwise the en passant square is dropped
    // without an error.
    const int forward = turn == Color::White ? 8 : -8;
    const int epRank = turn == Color::White ? 5 : 2;
    const Square pawn = *ep - forward;
    if (rankOf(*ep) == epRank && !has(pos.occupied(), *ep + forward) &&
        has(pos.pieces(opposite(turn), Role::Pawn), pawn))
      pos.epSquare_ = ep;
  }

  // Playability.
  const Bitboard kings = pos.byRole_[static_cast<int>(Role::King)];
  // Exactly two kings, one per side, the side not to move may not be in check, and no pawn may
  // stand on the first or last rank.
  if (!pos.occupied() || popcount(kings) != 2) return fail(FenError::Illegal);
  const std::optional<Square> ours = pos.kingOf(turn);
  const std::optional<Square> theirs = pos.kingOf(opposite(turn));
  if (!ours || !theirs) return fail(FenError::Illegal);
  if (pos.kingAttackers(*theirs, turn, pos.occupied())) return fail(FenError::Illegal);
  if (pos.byRole_[static_cast<int>(Role::Pawn)] & kBackranks) return fail(FenError::Illegal);
  return pos;
}

std::string Position::fen() const {
  std::string out;
  out.reserve(90);
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const std::optional<Piece> p = at(makeSquare(file, rank));
      if (!p) {
        ++empty;
        continue;
      }
      if (empty) out += static_cast<char>('0' + empty);
      empty = 0;
      const char c = roleChar(p->role);
      // roleChar is taken as lowercase and shifted to uppercase for White.
      out += p->color == Color::White ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (empty) out += static_cast<char>('0' + empty);
    if (rank) out += '/';
  }
  out += turn_ == Color::White ? " w " : " b ";

  // Castling: "K"/"Q" for the outermost rook on that side of the king, else the rook's file.
  std::string castling;
  for (Color c : {Color::White, Color::Black}) {
    const std::optional<Square> k = kingOf(c);
    // With the king missing or off its back rank, king is -1, so every right is written as a file
    // letter.
    const Square king = k && has(backrank(c), *k) ? *k : -1;
    const Bitboard candidates = pieces(c, Role::Rook) & backrank(c);
    const bool white = c == Color::White;
    // Rooks are visited from the highest square down, so White's h1 and a1 give "KQ".
    for (Bitboard r = castlingRooks_ & backrank(c); r;) {
      const Square rook = msb(r);
      r &= ~bb(rook);
      if (candidates && rook == lsb(candidates) && king >= 0 && rook < king)
        castling += white ? 'Q' : 'q';
      else if (candidates && rook == msb(candidates) && king >= 0 && king < rook)
        castling += white ? 'K' : 'k';
      else
        castling += static_cast<char>((white ? 'A' : 'a') + fileOf(rook));
    }
  }
  out += castling.empty() ? "-" : castling;
  out += ' ';
  const std::optional<Square> ep = legalEpSquare();
  out += ep ? squareName(*ep) : "-";
  out += ' ';
  // The halfmove clock is capped at 150 and the fullmove number kept in 1..9999, which the
  // four-digit reader accepts back.
  out += std::to_string(std::min(halfmoves_, 150));
  out += ' ';
  out += std::to_string(std::clamp(fullmoves_, 1, 9999));
  return out;
}

}  // namespace pf::chess
