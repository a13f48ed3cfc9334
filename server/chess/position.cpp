/*
 * Models a chess position on bitboards, with one set per color and one per role, plus the side to
 * move, the en passant square, move counters and castling rooks. Legal moves start from context(),
 * which finds the mover's king, the checking pieces, and the single pieces standing between the
 * king and an enemy slider. destsOf filters pseudo-legal targets with that context, and
 * legalMoves, isLegal, the game-end tests and perft all go through it. Castling is encoded as the
 * king moving onto its own rook, and play applies a move without checking it.
 */
#include "chess/position.h"

#include "chess/bitboard.h"

namespace pf::chess {

namespace {

constexpr int idx(Color c) {
  return static_cast<int>(c);
}
constexpr int idx(Role r) {
  return static_cast<int>(r);
}

// Side 0 castles toward lower squares (for White, king to 2 and rook to 3), and side 1 toward
// higher ones (6 and 5). Black's squares are the same plus 56.
constexpr Square kingCastlesTo(Color c, int side) {
  return c == Color::White ? (side == 0 ? 2 : 6) : (side == 0 ? 58 : 62);
}
constexpr Square rookCastlesTo(Color c, int side) {
  return c == Color::White ? (side == 0 ? 3 : 5) : (side == 0 ? 59 : 61);
}

constexpr Role kPromotions[] = {Role::Queen, Role::Rook, Role::Bishop, Role::Knight};

}  // namespace

Position Position::start() {
  return *fromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
}

void Position::setPiece(Square sq, Piece p) {
  clearSquare(sq);
  byColor_[idx(p.color)] |= bb(sq);
  byRole_[idx(p.role)] |= bb(sq);
}

void Position::clearSquare(Square sq) {
  const Bitboard mask = ~bb(sq);
  for (auto& b : byColor_) b &= mask;
  for (auto& b : byRole_) b &= mask;
}

std::optional<Piece> Position::at(Square sq) const {
  if (!has(occupied(), sq)) return std::nullopt;
  const Color c = has(byColor_[0], sq) ? Color::White : Color::Black;
  for (int r = 0; r < 6; ++r)
    if (has(byRole_[r], sq)) return Piece{c, static_cast<Role>(r)};
  return std::nullopt;
}

std::optional<Square> Position::kingOf(Color c) const {
  const Bitboard k = pieces(c, Role::King);
  // With no king, or with several, this returns nullopt, and callers then skip all check and pin
  // handling.
  if (k == 0 || moreThanOne(k)) return std::nullopt;
  return lsb(k);
}

Bitboard Position::kingAttackers(Square sq, Color attacker, Bitboard occ) const {
  const Bitboard rooksQueens = byRole_[idx(Role::Rook)] | byRole_[idx(Role::Queen)];
  const Bitboard bishopsQueens = byRole_[idx(Role::Bishop)] | byRole_[idx(Role::Queen)];
  // Looks outward from sq: a piece of attacker's color attacks sq if it stands where the same kind
  // of piece on sq would reach. Pawns use the opposite color's pattern. occ lets callers test
  // boards that differ from the real one.
  return byColor_[idx(attacker)] &
         ((rookAttacks(sq, occ) & rooksQueens) | (bishopAttacks(sq, occ) & bishopsQueens) |
          (knightAttacks(sq) & byRole_[idx(Role::Knight)]) |
          (kingAttacks(sq) & byRole_[idx(Role::King)]) |
          (pawnAttacks(opposite(attacker), sq) & byRole_[idx(Role::Pawn)]));
}

Bitboard Position::attackers(Square sq, Color by) const {
  return kingAttackers(sq, by, occupied());
}

Position::Context Position::context() const {
  Context ctx;
  ctx.king = kingOf(turn_);
  if (!ctx.king) return ctx;
  const Square king = *ctx.king;
  const Color them = opposite(turn_);
  // Finds the enemy sliders on a line with the king, using an empty board; what stands between
  // each one and the king is examined next.
  const Bitboard snipers =
      ((rookAttacks(king, 0) & (byRole_[idx(Role::Rook)] | byRole_[idx(Role::Queen)])) |
       (bishopAttacks(king, 0) & (byRole_[idx(Role::Bishop)] | byRole_[idx(Role::Queen)]))) &
      byColor_[idx(them)];
  for (Bitboard s = snipers; s;) {
    const Bitboard b = between(king, popLsb(s)) & occupied();
    // Exactly one piece, of either color, between the king and a slider makes that piece a
    // blocker. Two or more pieces mean no pin.
    if (!moreThanOne(b)) ctx.blockers |= b;
  }
  ctx.checkers = kingAttackers(king, them, occupied());
  return ctx;
}

bool Position::canCaptureEp(Square from, const Context& ctx) const {
  if (!epSquare_) return false;
  const Square ep = *epSquare_;
  if (!has(pawnAttacks(turn_, from), ep)) return false;
  if (!ctx.king) return true;
  const Square captured = ep - (turn_ == Color::White ? 8 : -8);
  const Bitboard occ = (occupied() ^ bb(from) ^ bb(captured)) | bb(ep);
  // This occupancy describes the board after the capture, but the captured pawn is still in
  // byColor_, so it is masked out of the attackers. This also lets an en passant capture answer a
  // check given by the pawn that just double-pushed.
  return (kingAttackers(*ctx.king, opposite(turn_), occ) & ~bb(captured)) == 0;
}

Bitboard Position::castlingDest(int side, const Context& ctx) const {
  if (!ctx.king || ctx.checkers) return 0;
  const Square king = *ctx.king;
  const Square rook = castleRook_[idx(turn_)][side];
  if (rook < 0) return 0;
  // The path comes from addCastle and holds every square the king and rook cross, except their
  // start squares.
  if (castlePath_[idx(turn_)][side] & occupied()) return 0;
  const Square kingTo = kingCastlesTo(turn_, side);
  const Color them = opposite(turn_);
  const Bitboard occ = occupied() & ~bb(king);
  // Squares the king passes are tested with the king lifted, so it cannot shield them along a
  // line. The target square is tested on the board after both pieces have moved.
  for (Bitboard path = between(king, kingTo); path;)
    if (kingAttackers(popLsb(path), them, occ)) return 0;
  const Bitboard after = occupied() ^ bb(king) ^ bb(rook) ^ bb(rookCastlesTo(turn_, side));
  if (kingAttackers(kingTo, them, after)) return 0;
  return bb(rook);
}

Bitboard Position::dests(Square from, const Context& ctx) const {
  const std::optional<Piece> piece = at(from);
  if (!piece || piece->color != turn_) return 0;
  return destsOf(piece->role, from, ctx);
}

Bitboard Position::destsOf(Role role, Square from, const Context& ctx) const {
  const Bitboard occ = occupied();
  const Bitboard ours = byColor_[idx(turn_)];
  Bitboard pseudo = 0, legal = 0;
  switch (role) {
    case Role::Pawn: {
      pseudo = pawnAttacks(turn_, from) & byColor_[idx(opposite(turn_))];
      const int delta = turn_ == Color::White ? 8 : -8;
      const Square step = from + delta;
      if (step >= 0 && step < 64 && !has(occ, step)) {
        pseudo |= bb(step);
        const bool canDouble = turn_ == Color::White ? from < 16 : from >= 48;
        const Square twice = step + delta;
        // A double push needs both squares empty. canDouble allows it only from squares below 16
        // for White and from 48 up for Black.
        if (canDouble && !has(occ, twice)) pseudo |= bb(twice);
      }
      // The en passant target goes into legal, which bypasses the check and pin filters below,
      // because canCaptureEp has already checked the king.
      if (epSquare_ && canCaptureEp(from, ctx)) legal = bb(*epSquare_);
      break;
    }
    case Role::Knight:
      pseudo = knightAttacks(from);
      break;
    case Role::Bishop:
      pseudo = bishopAttacks(from, occ);
      break;
    case Role::Rook:
      pseudo = rookAttacks(from, occ);
      break;
    case Role::Queen:
      pseudo = queenAttacks(from, occ);
      break;
    case Role::King:
      pseudo = kingAttacks(from);
      break;
  }
  pseudo &= ~ours;
  if (ctx.king) {
    if (role == Role::King) {
      // The king is removed from occupancy so a slider's ray continues past it; otherwise stepping
      // back along the checking line would look safe.
      const Bitboard without = occ & ~bb(from);
      for (Bitboard t = pseudo; t;) {
        const Square to = popLsb(t);
        if (kingAttackers(to, opposite(turn_), without)) pseudo &= ~bb(to);
      }
      return pseudo | castlingDest(0, ctx) | castlingDest(1, ctx);
    }
    if (ctx.checkers) {
      if (moreThanOne(ctx.checkers)) return 0;
      const Square checker = lsb(ctx.checkers);
      // In single check, a move must capture the checker or block on a square between it and the
      // king.
      pseudo &= between(checker, *ctx.king) | bb(checker);
    }
    // A pinned piece may only move along the line through itself and its king.
    if (has(ctx.blockers, from)) pseudo &= ray(from, *ctx.king);
  }
  return pseudo | legal;
}

bool Position::hasDests(const Context& ctx) const {
  for (int r = 0; r < 6; ++r)
    for (Bitboard b = pieces(turn_, static_cast<Role>(r)); b;)
      if (destsOf(static_cast<Role>(r), popLsb(b), ctx)) return true;
  return false;
}

std::vector<Move> Position::legalMoves() const {
  std::vector<Move> moves;
  moves.reserve(48);
  const Context ctx = context();
  const Bitboard pawns = pieces(turn_, Role::Pawn);
  for (Bitboard b = byColor_[idx(turn_)]; b;) {
    const Square from = popLsb(b);
    for (Bitboard d = dests(from, ctx); d;) {
      const Square to = popLsb(d);
      if (has(pawns, from) && has(kBackranks, to)) {
        for (Role r : kPromotions) moves.push_back({from, to, r});
      } else {
        moves.push_back({from, to, std::nullopt});
      }
    }
  }
  return moves;
}

std::optional<int> Position::castlingSide(const Move& move) const {
  const int delta = move.to - move.from;
  // A king move of two squares, or onto one of the mover's own pieces, counts as castling; a
  // positive delta picks side 1.
  if (delta != 2 && delta != -2 && !has(byColor_[idx(turn_)], move.to)) return std::nullopt;
  if (!has(byRole_[idx(Role::King)], move.from)) return std::nullopt;
  return delta > 0 ? 1 : 0;
}

Move Position::normalize(const Move& move) const {
  const std::optional<int> side = castlingSide(move);
  if (!side) return move;
  const Square rook = castleRook_[idx(turn_)][*side];
  // A two-square king move is mapped to the rook square that castlingDest returns. With no
  // castling rook, the target is kept.
  return {move.from, rook >= 0 ? rook : move.to, std::nullopt};
}

bool Position::isLegal(const Move& move) const {
  if (move.from < 0 || move.from > 63 || move.to < 0 || move.to > 63) return false;
  if (move.promotion == Role::Pawn || move.promotion == Role::King) return false;
  const bool reachesLastRank = has(byRole_[idx(Role::Pawn)], move.from) && has(kBackranks, move.to);
  // A promotion role must be given exactly when a pawn reaches the last rank, and it may never be
  // pawn or king.
  if (move.promotion.has_value() != reachesLastRank) return false;
  const Bitboard d = dests(move.from, context());
  return has(d, move.to) || has(d, normalize(move).to);
}

void Position::addCastle(Color c, int side, Square king, Square rook) {
  const Square kingTo = kingCastlesTo(c, side);
  const Square rookTo = rookCastlesTo(c, side);
  castlingRooks_ |= bb(rook);
  castleRook_[idx(c)][side] = rook;
  // These are the squares that must be empty: the paths of the rook and the king to their targets,
  // targets included, minus both start squares.
  castlePath_[idx(c)][side] =
      (between(rook, rookTo) | bb(rookTo) | between(king, kingTo) | bb(kingTo)) & ~bb(king) &
      ~bb(rook);
}

void Position::discardRook(Square sq) {
  if (!has(castlingRooks_, sq)) return;
  castlingRooks_ &= ~bb(sq);
  for (auto& sides : castleRook_)
    for (Square& rook : sides)
      if (rook == sq) rook = -1;
}

void Position::discardColor(Color c) {
  castlingRooks_ &= ~backrank(c);
  castleRook_[idx(c)] = {-1, -1};
}

void Position::play(const Move& move) {
  const Color us = turn_;
  const std::optional<Square> ep = epSquare_;
  // Computed before turn_ flips and pieces move, since castlingSide reads both.
  const std::optional<int> castling = castlingSide(move);

  epSquare_.reset();
  ++halfmoves_;
  if (us == Color::Black) ++fullmoves_;
  turn_ = opposite(us);

  std::optional<Piece> piece = at(move.from);
  // With no piece on from, only the counters and the side to move change.
  if (!piece) return;
  clearSquare(move.from);

  std::optional<Piece> epCapture;
  if (piece->role == Role::Pawn) {
    halfmoves_ = 0;
    if (ep && move.to == *ep) {
      // The captured pawn stands one rank behind the target; for example, White moving to 43
      // removes the pawn on 35.
      const Square victim = move.to + (us == Color::White ? -8 : 8);
      epCapture = at(victim);
      clearSquare(victim);
    }
    const int delta = move.from - move.to;
    if ((delta == 16 || delta == -16) && move.from >= 8 && move.from <= 55)
      epSquare_ = (move.from + move.to) >> 1;
    if (move.promotion) piece->role = *move.promotion;
  } else if (piece->role == Role::Rook) {
    discardRook(move.from);
  } else if (piece->role == Role::King) {
    if (castling) {
      const Square rookFrom = castleRook_[idx(us)][*castling];
      if (rookFrom >= 0) {
        const std::optional<Piece> rook = at(rookFrom);
        // The king was already lifted from its start square, and the rook is lifted before the
        // king is placed, in case the king's target is the rook's start.
        clearSquare(rookFrom);
        setPiece(kingCastlesTo(us, *castling), *piece);
        if (rook) setPiece(rookCastlesTo(us, *castling), *rook);
      }
    }
    // Any king move, castling or not, drops both of the mover's castling rights.
    discardColor(us);
  }

  // Castling has already placed both pieces, and move.to is the rook's start square, so the normal
  // placement is skipped.
  if (!castling) {
    std::optional<Piece> capture = at(move.to);
    setPiece(move.to, *piece);
    if (!capture) capture = epCapture;
    if (capture) {
      halfmoves_ = 0;
      if (capture->role == Role::Rook) discardRook(move.to);
    }
  }
}

bool Position::isCheck() const {
  const std::optional<Square> king = kingOf(turn_);
  return king && kingAttackers(*king, opposite(turn_), occupied()) != 0;
}

bool Position::isCheckmate() const {
  const Context ctx = context();
  return ctx.checkers && !hasDests(ctx);
}

bool Position::isStalemate() const {
  const Context ctx = context();
  return !ctx.checkers && !hasDests(ctx);
}

bool Position::hasInsufficientMaterial(Color c) const {
  const Bitboard mine = byColor_[idx(c)];
  const Bitboard heavy =
      byRole_[idx(Role::Pawn)] | byRole_[idx(Role::Rook)] | byRole_[idx(Role::Queen)];
  if (mine & heavy) return false;
  if (mine & byRole_[idx(Role::Knight)]) {
    const Bitboard theirs =
        byColor_[idx(opposite(c))] & ~byRole_[idx(Role::King)] & ~byRole_[idx(Role::Queen)];
    // With a knight, the side can only count as short of material if it has at most king and one
    // knight and the other side has nothing but king and queens.
    return popcount(mine) <= 2 && theirs == 0;
  }
  if (mine & byRole_[idx(Role::Bishop)]) {
    const Bitboard bishops = byRole_[idx(Role::Bishop)];
    // All bishops on the board, of both colors, must stand on squares of one color.
    const bool sameColor = !(bishops & kDarkSquares) || !(bishops & kLightSquares);
    return sameColor && !byRole_[idx(Role::Pawn)] && !byRole_[idx(Role::Knight)];
  }
  return true;
}

bool Position::isInsufficientMaterial() const {
  return hasInsufficientMaterial(Color::White) && hasInsufficientMaterial(Color::Black);
}

bool Position::isGameOver() const {
  return isInsufficientMaterial() || !hasDests(context());
}

std::optional<Square> Position::legalEpSquare() const {
  if (!epSquare_) return std::nullopt;
  const Context ctx = context();
  const Bitboard candidates = pieces(turn_, Role::Pawn) & pawnAttacks(opposite(turn_), *epSquare_);
  for (Bitboard b = candidates; b;)
    if (has(dests(popLsb(b), ctx), *epSquare_)) return epSquare_;
  return std::nullopt;
}

std::uint64_t Position::perftCount(int depth) const {
  const Context ctx = context();
  std::uint64_t nodes = 0;
  // Piece by piece, each kind from its own set: looking a square's piece up is the slow part.
  for (int r = 0; r < 6; ++r) {
    const Role role = static_cast<Role>(r);
    const bool promoting = role == Role::Pawn;
    for (Bitboard b = pieces(turn_, role); b;) {
      const Square from = popLsb(b);
      const Bitboard d = destsOf(role, from, ctx);
      if (depth == 1) {
        // Count leaves without playing them; a promotion counts four times.
        nodes += static_cast<std::uint64_t>(popcount(d));
        if (promoting && (d & kBackranks))
          nodes += static_cast<std::uint64_t>(3 * popcount(d & kBackranks));
        continue;
      }
      for (Bitboard t = d; t;) {
        const Square to = popLsb(t);
        if (promoting && has(kBackranks, to)) {
          for (Role p : kPromotions) {
            Position next = *this;
            next.play({from, to, p});
            nodes += next.perftCount(depth - 1);
          }
        } else {
          Position next = *this;
          next.play({from, to, std::nullopt});
          nodes += next.perftCount(depth - 1);
        }
      }
    }
  }
  return nodes;
}

std::uint64_t Position::perft(int depth) const {
  return depth <= 0 ? 1 : perftCount(depth);
}

}  // namespace pf::chess
