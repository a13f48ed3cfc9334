// SAN and UCI texts of moves.
#include "chess/bitboard.h"
#include "chess/position.h"

namespace pf::chess {

namespace {

constexpr int idx(Role r) {
  return static_cast<int>(r);
}

char upper(char c) {
  return static_cast<char>(c - 'a' + 'A');
}

// True for any letter roleFromChar reads except the pawn's, so a trailing letter in parseSan is
// taken as a promotion.
bool isRoleLetter(char c) {
  return roleFromChar(c) && c != 'p' && c != 'P';
}

}  // namespace

std::string Position::sanWithoutSuffix(const Move& move) const {
  const std::optional<Piece> piece = at(move.from);
  if (!piece) return "--";
  const Role role = piece->role;
  // A king landing on its own piece or two files away is castling; a higher target square means
  // the h-side, O-O.
  if (role == Role::King &&
      (has(pieces(turn_), move.to) || move.to - move.from == 2 || move.to - move.from == -2))
    return move.to > move.from ? "O-O" : "O-O-O";

  std::string san;
  // A pawn changing file onto an empty square is an en-passant capture, so it still gets an 'x'.
  const bool capture =
      has(occupied(), move.to) || (role == Role::Pawn && fileOf(move.from) != fileOf(move.to));
  if (role != Role::Pawn) {
    san += upper(roleChar(role));
    Bitboard others = 0;
    // Attacks are symmetric, so the squares this kind of piece reaches from the destination are
    // where rivals of the same kind could start.
    switch (role) {
      case Role::King:
        others = kingAttacks(move.to);
        break;
      case Role::Queen:
        others = queenAttacks(move.to, occupied());
        break;
      case Role::Rook:
        others = rookAttacks(move.to, occupied());
        break;
      case Role::Bishop:
        others = bishopAttacks(move.to, occupied());
        break;
      default:
        others = knightAttacks(move.to);
        break;
    }
    others &= pieces(turn_, role) & ~bb(move.from);
    if (others) {
      const Context ctx = context();
      for (Bitboard b = others; b;) {
        const Square from = popLsb(b);
        // Rivals that cannot legally reach the square, pinned ones for instance, need no
        // disambiguation.
        if (!has(dests(from, ctx), move.to)) others &= ~bb(from);
      }
      if (others) {
        bool row = false;
        // File letter when no rival shares the mover's file, rank digit when one does, both when
        // rivals share file and rank: knights b1 and f1 to d2 give Nbd2, rooks a1 and a5 to a3
        // give R1a3.
        bool column = (others & rankBb(rankOf(move.from))) != 0;
        if (others & fileBb(fileOf(move.from)))
          row = true;
        else
          column = true;
        if (column) san += static_cast<char>('a' + fileOf(move.from));
        if (row) san += static_cast<char>('1' + rankOf(move.from));
      }
    }
  } else if (capture) {
    san += static_cast<char>('a' + fileOf(move.from));
  }
  if (capture) san += 'x';
  san += squareName(move.to);
  if (move.promotion) {
    san += '=';
    san += upper(roleChar(*move.promotion));
  }
  return san;
}

std::string Position::san(const Move& move) const {
  if (!isLegal(move)) return "--";
  std::string text = sanWithoutSuffix(move);
  // Check and mate are read from a copy with the move played, so this position is unchanged.
  Position next = *this;
  next.play(move);
  if (next.isCheckmate())
    text += '#';
  else if (next.isCheck())
    text += '+';
  return text;
}

std::optional<Move> Position::parseSan(std::string_view text) const {
  const Context ctx = context();

  // Castling, written with letters O only.
  int castling = -1;
  // Only exact strings with capital O are castling, and the king-to-rook move must be among the
  // king's legal destinations.
  if (text == "O-O" || text == "O-O+" || text == "O-O#") castling = 1;
  if (text == "O-O-O" || text == "O-O-O+" || text == "O-O-O#") castling = 0;
  if (castling >= 0) {
    const Square rook = castleRook_[static_cast<int>(turn_)][castling];
    if (!ctx.king || rook < 0 || !has(dests(*ctx.king, ctx), rook)) return std::nullopt;
    return Move{*ctx.king, rook, std::nullopt};
  }

  // ([NBRQK])?([a-h])?([1-8])?[-x]?([a-h][1-8])(=?[nbrqkNBRQK])?[+#]?, read from both ends.
  std::string_view s = text;
  // A square ends in a digit, so any letter left last is a promotion; the '=' before it is
  // optional.
  if (!s.empty() && (s.back() == '+' || s.back() == '#')) s.remove_suffix(1);
  std::optional<Role> promotion;
  if (!s.empty() && isRoleLetter(s.back())) {
    promotion = roleFromChar(s.back());
    s.remove_suffix(1);
    if (!s.empty() && s.back() == '=') s.remove_suffix(1);
  }
  if (s.size() < 2) return std::nullopt;
  const std::optional<Square> to = parseSquare(s.substr(s.size() - 2));
  if (!to) return std::nullopt;
  s.remove_suffix(2);

  Role role = Role::Pawn;
  std::optional<int> file, rank;
  std::size_t i = 0;
  // Only a capital names a piece, so a leading b is a file: bxc3 is a pawn capture, Bxc3 a
  // bishop's.
  if (i < s.size() && isRoleLetter(s[i]) && s[i] >= 'A' && s[i] <= 'Z')
    role = *roleFromChar(s[i++]);
  if (i < s.size() && s[i] >= 'a' && s[i] <= 'h') file = s[i++] - 'a';
  if (i < s.size() && s[i] >= '1' && s[i] <= '8') rank = s[i++] - '1';
  if (i < s.size() && (s[i] == '-' || s[i] == 'x')) ++i;
  if (i != s.size()) return std::nullopt;

  // A promotion letter is required exactly when a pawn lands on a kBackranks square, and refused
  // otherwise.
  if (promotion.has_value() != (role == Role::Pawn && has(kBackranks, *to))) return std::nullopt;
  if (promotion == Role::King) return std::nullopt;

  Bitboard candidates = pieces(turn_, role);
  // A pawn written without a file can only be pushing, so it must already stand on the
  // destination's file.
  if (role == Role::Pawn && !file)
    candidates &= fileBb(fileOf(*to));
  else if (file)
    candidates &= fileBb(*file);
  if (rank) candidates &= rankBb(*rank);
  const Bitboard advance = role == Role::Pawn ? fileBb(fileOf(*to)) : 0;
  // The opposite colour's attacks from the destination are the squares this side attacks it from,
  // which matters for pawns. The destination's file is added so pawn pushes survive.
  candidates &= advance | attacks({opposite(turn_), role}, *to, occupied());

  std::optional<Square> from;
  for (Bitboard b = candidates; b;) {
    const Square sq = popLsb(b);
    if (!has(dests(sq, ctx), *to)) continue;
    // A second legal match makes the text ambiguous.
    if (from) return std::nullopt;  // ambiguous
    from = sq;
  }
  if (!from) return std::nullopt;
  return Move{*from, *to, promotion};
}

std::optional<Move> Position::parseUci(std::string_view text) const {
  // Legality goes through isLegal, so both castling forms are accepted and returned as written.
  if (text.size() != 4 && text.size() != 5) return std::nullopt;
  const std::optional<Square> from = parseSquare(text.substr(0, 2));
  const std::optional<Square> to = parseSquare(text.substr(2, 2));
  if (!from || !to) return std::nullopt;
  Move move{*from, *to, std::nullopt};
  if (text.size() == 5) {
    move.promotion = roleFromChar(text[4]);
    if (!move.promotion) return std::nullopt;
  }
  if (!isLegal(move)) return std::nullopt;
  return move;
}

std::string Position::uci(const Move& move) {
  std::string text = squareName(move.from) + squareName(move.to);
  if (move.promotion) text += roleChar(*move.promotion);
  return text;
}

std::vector<std::string> pvToSan(std::string_view fen, const std::vector<std::string>& uciMoves) {
  std::vector<std::string> sans;
  std::optional<Position> pos = Position::fromFen(fen);
  if (!pos) return sans;
  for (const std::string& text : uciMoves) {
    const std::optional<Move> move = pos->parseUci(text);
    if (!move) break;
    // SAN is taken before play, since it is relative to the position the move starts from.
    sans.push_back(pos->san(*move));
    pos->play(*move);
  }
  return sans;
}

}  // namespace pf::chess
