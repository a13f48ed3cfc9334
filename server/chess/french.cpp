/*
 * Builds French text from positions and scores. describeMove parses the FEN and the UCI move,
 * takes the SAN to pick the castling, check and mate wording, and names the moving piece and any
 * captured piece with articles from pieceWords. describeBoard lists each side's pieces in a fixed
 * role order with their squares. describeEval sorts a White-relative score into four bands or a
 * mate phrase. verdictText joins the describeEval texts before and after a move with the best-move
 * sentence, chosen by the classification.
 */
#include "chess/french.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "chess/piece_words.h"
#include "chess/position.h"

namespace pf::chess {

namespace {

// Order in which describeBoard lists each side's pieces, whatever the board holds.
constexpr std::array<Role, 6> kBoardOrder = {Role::King,   Role::Queen,  Role::Rook,
                                             Role::Bishop, Role::Knight, Role::Pawn};

std::string_view article(Role r) {
  return pieceWords(r).withArticle;
}
std::string_view noun(Role r) {
  return pieceWords(r).noun;
}

// Changes the case of the first letter: ASCII and the accented Latin letters (é <-> É).
std::string withFirstCase(std::string_view text, bool upper) {
  // A two-byte UTF-8 letter starting 0xC3 changes case by moving its second byte by 0x20, e.g. "é"
  // C3 A9 becomes "É" C3 89; the two code points in that block that are not letters are skipped.
  // Other multi-byte starts are left unchanged.
  std::string out(text);
  if (out.empty()) return out;
  auto& c = reinterpret_cast<unsigned char&>(out[0]);
  if (c < 0x80) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
  } else if (c == 0xc3 && out.size() > 1) {
    auto& d = reinterpret_cast<unsigned char&>(out[1]);
    if (upper && d >= 0xa0 && d <= 0xbe && d != 0xb7) d = static_cast<unsigned char>(d - 0x20);
    if (!upper && d >= 0x80 && d <= 0x9e && d != 0x97) d = static_cast<unsigned char>(d + 0x20);
  }
  return out;
}

}  // namespace

std::string describeMove(std::string_view fen, std::string_view uci) {
  const std::optional<Position> pos = Position::fromFen(fen);
  if (!pos) return std::string(uci);
  const std::optional<Move> move = pos->parseUci(uci);
  if (!move) return std::string(uci);

  const std::string san = pos->san(*move);
  // The wording comes from SAN's final mark, so it matches the check and mate detection in
  // Position::san.
  const std::string_view ending = san.ends_with('#')   ? " : échec et mat"
                                  : san.ends_with('+') ? " avec échec"
                                                       : "";
  // "O-O-O" is tested first because "O-O" is its prefix.
  if (san.starts_with("O-O-O")) return "Grand roque" + std::string(ending);
  if (san.starts_with("O-O")) return "Petit roque" + std::string(ending);

  // The piece is read before any move is played; pos is never changed here, so from and to still
  // hold the mover and the victim.
  const Role mover = pos->at(move->from)->role;
  const std::string to = squareName(move->to);
  std::optional<Role> victim;
  // An empty target with "x" in the SAN is the en passant case, so the victim is a pawn; castling
  // returned earlier and never reaches this test.
  if (const std::optional<Piece> p = pos->at(move->to))
    victim = p->role;
  else if (san.find('x') != std::string::npos)
    victim = Role::Pawn;  // en passant

  std::string text = withFirstCase(article(mover), true);
  text += ' ';
  text += squareName(move->from);
  if (victim) {
    text += " prend " + std::string(article(*victim)) + " en " + to;
  } else {
    text += mover == Role::Pawn ? " avance en " : " va en ";
    text += to;
  }
  if (move->promotion) {
    const Role r = *move->promotion;
    text += " et devient ";
    // Dame and tour take the feminine article; the other promotion nouns take "un".
    text += (r == Role::Queen || r == Role::Rook) ? "une " : "un ";
    text += noun(r);
  }
  text += ending;
  return text;
}

std::string describeBoard(std::string_view fen) {
  const std::optional<Position> pos = Position::fromFen(fen);
  if (!pos) return "";
  std::string text;
  for (Color c : {Color::White, Color::Black}) {
    // Black's list opens with ". " so that it closes White's list.
    text += c == Color::White ? "Blancs : " : ". Noirs : ";
    bool first = true;
    for (Role r : kBoardOrder) {
      std::uint64_t b = pos->pieces(c, r);
      if (!b) continue;
      if (!first) text += ", ";
      first = false;
      text += noun(r);
      // Squares are listed in ascending index order, so a rank is listed before the rank above it.
      for (Square sq = 0; sq < 64; ++sq)
        if ((b >> sq) & 1) text += " " + squareName(sq);
    }
  }
  text += pos->turn() == Color::White ? ". Trait aux Blancs." : ". Trait aux Noirs.";
  return text;
}

std::string describeEval(int cpWhite, std::optional<int> mateWhite) {
  const std::string side = cpWhite >= 0 ? "Blancs" : "Noirs";
  // A mate count of zero means the position is already mate, whatever the centipawn sign.
  // Otherwise the side comes from cpWhite's sign: cpWhite -900 with mate -2 gives "mat en 2 pour
  // les Noirs".
  if (mateWhite == 0) return "échec et mat";
  if (mateWhite) return "mat en " + std::to_string(std::abs(*mateWhite)) + " pour les " + side;
  const int a = std::abs(cpWhite);
  // Bands on |cp|: below 50, below 150, below 350, otherwise decisive; e.g. -200 gives "net
  // avantage aux Noirs".
  if (a < 50) return "position équilibrée";
  if (a < 150) return "léger avantage aux " + side;
  if (a < 350) return "net avantage aux " + side;
  return "avantage décisif aux " + side;
}

std::string toFrenchLetters(std::string_view san) {
  static constexpr std::pair<char, Role> kEnglish[] = {{'K', Role::King},
                                                       {'Q', Role::Queen},
                                                       {'R', Role::Rook},
                                                       {'B', Role::Bishop},
                                                       {'N', Role::Knight}};
  std::string out;
  out.reserve(san.size());
  for (char c : san) {
    const auto* found = std::find_if(std::begin(kEnglish), std::end(kEnglish),
                                     [c](const auto& e) { return e.first == c; });
    if (found == std::end(kEnglish))
      out += c;
    else
      out += pieceWords(found->second).letter;
  }
  return out;
}

std::string verdictText(Classification c, bool isEngineBest, std::string_view bestSentence,
                        int cpBefore, std::optional<int> mateBefore, int cpAfter,
                        std::optional<int> mateAfter) {
  const std::string before = describeEval(cpBefore, mateBefore);
  const std::string after = describeEval(cpAfter, mateAfter);
  // The texts are compared, not the numbers: 60 and 140 both read "léger avantage aux Blancs", so
  // the result is "On reste sur".
  const std::string transition = before == after
                                     ? "On reste sur : " + after + "."
                                     : "On passe de « " + before + " » à « " + after + " ».";
  const std::string best = withFirstCase(bestSentence, false);
  switch (c) {
    case Classification::Brilliant:
    case Classification::Great:
    case Classification::Best:
    case Classification::Excellent:
      return std::string(isEngineBest ? "Le meilleur coup de la position." : "Excellent coup.") +
             " " + withFirstCase(after, true) + ".";
    case Classification::Theory:
      return "Coup de la théorie. " + withFirstCase(after, true) + ".";
    case Classification::Good:
      return "Rien de grave. " + withFirstCase(after, true) + ".";
    case Classification::Inaccuracy:
      return transition + " Un peu mieux : " + best + ".";
    case Classification::Mistake:
    case Classification::Blunder:
    case Classification::MissedWin:
      return transition + " Il fallait jouer : " + best + ".";
  }
  // Reached only for a classification value outside the listed cases.
  return transition;
}

}  // namespace pf::chess
