/*
 * Finds what a coach answer names that the position and the request's moves do not support. Every
 * text is first normalised, so the regexes see lower-case text with plain spaces. pieceClaim
 * yields "noun square" pairs and moveClaim square pairs, and findFalseClaims compares them with
 * labels built from the FEN's pieces and from each evidence move's piece on its origin and
 * destination. requestEvidence turns the request's SAN moves into UCI evidence. checkAnswer adds
 * what the request's own texts name, then flags bare squares found by namedSquares.
 */
#include "coach/claims.h"

#include <algorithm>
#include <regex>

#include "chess/piece_words.h"
#include "chess/position.h"

namespace pf::server {

namespace {

// Builds the same "noun square" text that pieceClaim captures as group 1, a space and group 2, so
// the set lookups in findFalseClaims compare like with like.
std::string label(chess::Role r, chess::Square sq) {
  return std::string(chess::pieceWords(r).noun) + " " + chess::squareName(sq);
}

// Bytes of the UTF-8 space at `i` that is not ASCII, 0 when there is none: the ones the
// interface's \s matches (no-break, narrow, thin, ideographic, line separators, BOM).
std::size_t unicodeSpace(std::string_view text, std::size_t i) {
  // Bytes past the end read as 0, which matches no tested byte, so a space sequence cut short at
  // the end of the text is not taken as a space.
  const auto at = [&](std::size_t k) {
    return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u;
  };
  const unsigned a = at(i), b = at(i + 1), c = at(i + 2);
  if (a == 0xC2 && b == 0xA0) return 2;               // U+00A0
  if (a == 0xE1 && b == 0x9A && c == 0x80) return 3;  // U+1680
  if (a == 0xE2 && b == 0x80 && (c <= 0x8A || c == 0xA8 || c == 0xA9 || c == 0xAF))
    return 3;                                         // U+2000..U+200A, U+2028, U+2029, U+202F
  if (a == 0xE2 && b == 0x81 && c == 0x9F) return 3;  // U+205F
  if (a == 0xE3 && b == 0x80 && c == 0x80) return 3;  // U+3000
  if (a == 0xEF && b == 0xBB && c == 0xBF) return 3;  // U+FEFF
  return 0;
}

// Lower case as the interface's toLowerCase does for what the patterns read: ASCII and "À";
// every space the interface's \s matches becomes a plain space.
std::string normalised(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else if (c == 0xC3 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) == 0x80) {
      out += "\xC3\xA0";  // À -> à
      ++i;
    } else if (const auto n = unicodeSpace(text, i)) {
      out += ' ';
      i += n - 1;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

const std::regex& pieceClaim() {
  // Built once from the piece-noun list. The noun may take an "s", then an optional colour word
  // with its endings, then one optional preposition before the square, so "fous blancs sur c4"
  // gives the groups "fou" and "c4".
  static const std::regex re([] {
    std::string nouns;
    for (const auto& words : chess::kPieceWords)
      nouns += (nouns.empty() ? "" : "|") + std::string(words.noun);
    return "\\b(" + nouns +
           ")s?\\s+(?:(?:blanc|noir)(?:he|s|hes|es|e)?\\s+)?"
           "(?:(?:en|de|sur|\xC3\xA0|vers|depuis)\\s+)?([a-h][1-8])\\b";
  }());
  return re;
}

const std::regex& moveClaim() {
  // Two squares joined by a hyphen or an en dash, with at most one space on each side. The two
  // captured squares are later joined into four-character UCI text.
  static const std::regex re("\\b([a-h][1-8])\\s?(?:-|\xE2\x80\x93)\\s?([a-h][1-8])\\b");
  return re;
}

// A word that is a square, a SAN or UCI move, with English or French piece letters.
const std::regex& squareWord() {
  // The first branch reads UCI such as "e7e8q" and captures both squares. The second reads
  // SAN-like words such as "cxe5" or "e8=q+" and captures the destination. namedSquares uses
  // regex_match, so the whole word must fit.
  static const std::regex re(
      "(?:([a-h][1-8])([a-h][1-8])[qrbn]?)|"
      "(?:[kqrbndtfc]?[a-h]?[1-8]?x?([a-h][1-8])(?:=?[qrbndtfc])?[+#]?)");
  return re;
}

// UCI text of a move, castling written as the king's two-square step (as the engine writes it).
std::string kingStep(const chess::Position& pos, chess::Move m) {
  const auto piece = pos.at(m.from);
  const auto target = pos.at(m.to);
  // A king moving onto a piece of its own colour is castling written as king-takes-rook. The
  // destination is moved to file index 6 or 2 on the king's rank, so "e1h1" becomes "e1g1".
  if (piece && piece->role == chess::Role::King && target && target->color == piece->color)
    m.to = chess::makeSquare(chess::fileOf(m.to) > chess::fileOf(m.from) ? 6 : 2,
                             chess::rankOf(m.from));
  return chess::Position::uci(m);
}

// A linear search keeps the order of first appearance and drops repeated claims or squares.
void addPush(std::vector<std::string>& list, std::string item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(std::move(item));
}

}  // namespace

std::vector<std::string> findFalseClaims(std::string_view answer, const std::string& fen,
                                         const std::vector<MoveEvidence>& evidence,
                                         const std::set<std::string>& extraLabels,
                                         const std::set<std::string>& extraMoves) {
  const auto pos = chess::Position::fromFen(fen);
  // An unreadable FEN gives no claims at all, rather than flagging every piece the answer names.
  if (!pos) return {};
  std::set<std::string> labels = extraLabels;
  for (chess::Square sq = 0; sq < 64; ++sq)
    if (const auto p = pos->at(sq)) labels.insert(label(p->role, sq));
  std::set<std::string> moves = extraMoves;
  for (const auto& e : evidence) {
    const auto before = chess::Position::fromFen(e.fenBefore);
    // Evidence whose position or UCI text cannot be read is skipped. The piece is read before the
    // move, which is why it can be labelled on both its origin and its destination.
    if (!before || e.uci.size() < 4) continue;
    const auto from = chess::parseSquare(std::string_view(e.uci).substr(0, 2));
    const auto to = chess::parseSquare(std::string_view(e.uci).substr(2, 2));
    if (!from || !to) continue;
    const auto piece = before->at(*from);
    if (!piece) continue;
    labels.insert(label(piece->role, *from));
    labels.insert(label(piece->role, *to));
    // Only the four square characters are kept, so a promotion suffix does not stop "e7-e8" from
    // matching.
    moves.insert(e.uci.substr(0, 4));
  }

  const auto text = normalised(answer);
  std::vector<std::string> claims;
  // An unsupported piece claim is reported as its normalised label, such as "fou c4". An
  // unsupported move claim is reported as the whole text matched.
  for (std::sregex_iterator it(text.begin(), text.end(), pieceClaim()), end; it != end; ++it) {
    const auto claim = (*it)[1].str() + " " + (*it)[2].str();
    if (!labels.count(claim)) addPush(claims, claim);
  }
  for (std::sregex_iterator it(text.begin(), text.end(), moveClaim()), end; it != end; ++it)
    if (!moves.count((*it)[1].str() + (*it)[2].str())) addPush(claims, (*it)[0].str());
  return claims;
}

std::vector<std::string> namedSquares(std::string_view input) {
  const auto text = normalised(input);
  std::vector<std::string> squares;
  std::size_t i = 0;
  while (i < text.size()) {
    // =, + and # count as word characters so that SAN such as "e8=q+" stays one word. Any other
    // byte, accented letters included, splits words.
    const auto isWord = [&](std::size_t k) {
      const char c = text[k];
      return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '=' || c == '+' ||
             c == '#';
    };
    if (!isWord(i)) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && isWord(j)) ++j;
    const std::string word = text.substr(i, j - i);
    std::smatch m;
    if (std::regex_match(word, m, squareWord())) {
      // In a UCI word both squares are kept; in a SAN word only the destination is kept.
      for (int g = 1; g <= 3; ++g)
        if (m[g].matched) addPush(squares, m[g].str());
    }
    i = j;
  }
  return squares;
}

std::vector<MoveEvidence> requestEvidence(const CoachRequest& req) {
  std::vector<MoveEvidence> evidence;
  const auto pos = chess::Position::fromFen(req.fen);
  if (!pos) return evidence;
  // Both moves are parsed in the request's own position, and a move that does not parse adds no
  // evidence.
  for (const auto* san : {&req.bestMoveSan, &req.lastMoveSan}) {
    if (!*san) continue;
    if (const auto m = pos->parseSan(**san)) evidence.push_back({pos->fen(), kingStep(*pos, *m)});
  }
  auto line = *pos;
  // The engine line is played from a copy of the position. It stops at the first SAN that does not
  // parse, since every later move would be read in the wrong position.
  for (const auto& san : req.pvSan) {
    const auto m = line.parseSan(san);
    if (!m) break;
    evidence.push_back({line.fen(), kingStep(line, *m)});
    line.play(*m);
  }
  return evidence;
}

std::vector<std::string> checkAnswer(std::string_view answer, const CoachRequest& req) {
  // What the request itself names may be repeated.
  std::set<std::string> labels, moves, squares;
  // Pieces and moves named by the request's own texts go in as extra known labels and moves, so an
  // answer that repeats them is not flagged.
  for (const auto text : requestTexts(req)) {
    const auto t = normalised(text);
    for (std::sregex_iterator it(t.begin(), t.end(), pieceClaim()), end; it != end; ++it)
      labels.insert((*it)[1].str() + " " + (*it)[2].str());
    for (std::sregex_iterator it(t.begin(), t.end(), moveClaim()), end; it != end; ++it)
      moves.insert((*it)[1].str() + (*it)[2].str());
    for (auto& sq : namedSquares(text)) squares.insert(std::move(sq));
  }
  const auto evidence = requestEvidence(req);
  auto claims = findFalseClaims(answer, req.fen, evidence, labels, moves);

  // A square is supported when it holds a piece, is the origin or destination of an evidence move,
  // or was named in a request text. Any other square the answer names comes out as "case e5".
  if (const auto pos = chess::Position::fromFen(req.fen))
    for (chess::Square sq = 0; sq < 64; ++sq)
      if (pos->at(sq)) squares.insert(chess::squareName(sq));
  for (const auto& e : evidence) {
    squares.insert(e.uci.substr(0, 2));
    squares.insert(e.uci.substr(2, 2));
  }
  for (const auto& sq : namedSquares(answer))
    if (!squares.count(sq)) addPush(claims, "case " + sq);
  return claims;
}

}  // namespace pf::server
