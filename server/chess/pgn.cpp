// PGN reading. The movetext is cut into tokens the way the interface's reader does it (tokens
// found anywhere on a line, a blank line ending a game), so both sides see the same main line.
#include "chess/pgn.h"

#include <cstdint>

#include "chess/jstext.h"
#include "chess/pgn_tags.h"

namespace pf::chess {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isFile(char c) {
  return c >= 'a' && c <= 'h';
}
bool isRank(char c) {
  return c >= '1' && c <= '8';
}
bool isPromotionLetter(char c) {
  switch (c) {
    case 'n':
    case 'b':
    case 'r':
    case 'q':
    case 'k':
    case 'N':
    case 'B':
    case 'R':
    case 'Q':
    case 'K':
      return true;
    default:
      return false;
  }
}
bool isPieceLetter(char c) {
  return isPromotionLetter(c) || c == 'p' || c == 'P';
}

// "-", en dash or em dash: its byte length, or 0.
std::size_t dashAt(std::string_view s, std::size_t i) {
  if (i < s.size() && s[i] == '-') return 1;
  // Besides the ASCII hyphen, this accepts the two three-byte dash forms named above. The i + 2
  // bound keeps all three bytes in range.
  if (i + 2 < s.size() && s[i] == '\xe2' && s[i + 1] == '\x80' &&
      (s[i + 2] == '\x93' || s[i + 2] == '\x94'))
    return 3;
  return 0;
}

char at(std::string_view s, std::size_t i) {
  return i < s.size() ? s[i] : '\0';
}

// [NBKRQ]?[a-h]?[1-8]?[-x]?[a-h][1-8](?:=?[nbrqkNBRQK])? with the regex's preference order.
std::size_t matchSanBody(std::string_view s, std::size_t pos) {
  // The target square comes within the first five characters, or there is no match.
  bool square = false;
  // This is a quick rejection: if no file letter followed by a rank digit appears in the first
  // five positions, no mask below can succeed.
  for (std::size_t i = pos; i < pos + 5 && !square; ++i)
    square = isFile(at(s, i)) && isRank(at(s, i + 1));
  if (!square) return 0;
  // Each mask is one combination of the four optional parts (piece, from-file, from-rank,
  // separator), and the first combination that completes wins, as regex backtracking would choose.
  // For Nbd7, masks 0 to 11 fail and mask 12, which skips the rank and separator, matches four
  // bytes.
  for (int mask = 0; mask < 16; ++mask) {  // bit set = optional part skipped; 0 tried first
    std::size_t i = pos;
    const auto opt = [&](int bit, auto pred) {
      if (mask & bit) return true;
      if (!pred(at(s, i))) return false;
      ++i;
      return true;
    };
    if (!opt(1, [](char c) { return c == 'N' || c == 'B' || c == 'K' || c == 'R' || c == 'Q'; }))
      continue;
    if (!opt(2, isFile)) continue;
    if (!opt(4, isRank)) continue;
    if (!opt(8, [](char c) { return c == '-' || c == 'x'; })) continue;
    if (!isFile(at(s, i)) || !isRank(at(s, i + 1))) continue;
    i += 2;
    // The promotion suffix is optional and greedy: =Q adds two bytes and a bare letter adds one,
    // so both e8=Q and e8Q match whole.
    if (at(s, i) == '=' && isPromotionLetter(at(s, i + 1)))
      i += 2;
    else if (isPromotionLetter(at(s, i)))
      i += 1;
    return i - pos;
  }
  return 0;
}

std::size_t matchDropBody(std::string_view s, std::size_t pos) {
  // A form with a leading piece letter is tried first, then one without: N@f3 gives 4 and @f3
  // gives 3.
  for (std::size_t skip : {1u, 0u}) {
    if (skip && !isPieceLetter(at(s, pos))) continue;
    const std::size_t i = pos + skip;
    if (at(s, i) == '@' && isFile(at(s, i + 1)) && isRank(at(s, i + 2))) return skip + 3;
  }
  return 0;
}

bool isCastleLetter(char c) {
  return c == 'O' || c == '0' || c == 'o';
}

std::size_t matchCastleBody(std::string_view s, std::size_t pos) {
  if (!isCastleLetter(at(s, pos))) return 0;
  std::size_t i = pos + 1;
  const std::size_t d1 = dashAt(s, i);
  if (!d1 || !isCastleLetter(at(s, i + d1))) return 0;
  i += d1 + 1;
  // A second dash and letter make the long form, so O-O-O gives 5 and O-O gives 3. Each dash may
  // be any of the three forms.
  if (const std::size_t d2 = dashAt(s, i); d2 && isCastleLetter(at(s, i + d2))) i += d2 + 1;
  return i - pos;
}

// Length of the movetext token starting at pos, or 0.
std::size_t matchToken(std::string_view s, std::size_t pos) {
  // These are the only bytes that can start a token, so any other byte is rejected at once. The
  // caller keeps pos below s.size().
  static constexpr std::string_view kFirst = "NBKRQabcdefgh12345678-xpnbrqkPO0o@Z{;$?!()*";
  if (kFirst.find(s[pos]) == std::string_view::npos) return 0;
  std::size_t n = matchSanBody(s, pos);
  if (!n) n = matchDropBody(s, pos);
  if (!n) n = matchCastleBody(s, pos);
  if (n) return (at(s, pos + n) == '+' || at(s, pos + n) == '#') ? n + 1 : n;
  const std::string_view rest = s.substr(pos);
  for (std::string_view fixed : {"--", "Z0", "0000", "@@@@", "{", ";"})
    if (rest.starts_with(fixed)) return fixed.size();
  if (at(s, pos) == '$' && isDigit(at(s, pos + 1))) {
    std::size_t i = pos + 1;
    while (i < s.size() && i - pos <= 4 && isDigit(s[i])) ++i;
    return i - pos;
  }
  if (at(s, pos) == '?' || at(s, pos) == '!')
    return (at(s, pos + 1) == '?' || at(s, pos + 1) == '!') ? 2 : 1;
  if (at(s, pos) == '(' || at(s, pos) == ')' || at(s, pos) == '*') return 1;
  // Matches 1-0 and 0-1 with any dash. The last digit must differ from the first, so 1-1 is not a
  // result.
  if (at(s, pos) == '1' || at(s, pos) == '0') {
    if (const std::size_t d = dashAt(s, pos + 1);
        d && at(s, pos + 1 + d) == (at(s, pos) == '1' ? '0' : '1'))
      return d + 2;
  }
  if (rest.starts_with("1/2")) {
    if (const std::size_t d = dashAt(s, pos + 3); d && s.substr(pos + 3 + d).starts_with("1/2"))
      return 3 + d + 3;
  }
  return 0;
}

// "1-0", "0-1", "1/2-1/2" (any dash), anything else "*".
std::string normalizeResult(std::string_view v) {
  // The size checks require the whole string to be the result. With a three-byte dash, 1–0 is five
  // bytes: d1 is 3 and 3 + 2 = 5, giving 1-0.
  const std::size_t d1 = dashAt(v, 1);
  if (d1 && v.size() == d1 + 2 && v[0] == '1' && v.back() == '0') return "1-0";
  if (d1 && v.size() == d1 + 2 && v[0] == '0' && v.back() == '1') return "0-1";
  const std::size_t d3 = dashAt(v, 3);
  if (v.starts_with("1/2") && d3 && v.size() == 3 + d3 + 3 && v.substr(3 + d3) == "1/2")
    return "1/2-1/2";
  return "*";
}

bool isResultToken(std::string_view t) {
  return t == "*" || normalizeResult(t) != "*";
}

// Last "[%clk h:mm:ss(.fff)]" value in a comment, in seconds.
std::optional<double> clockIn(std::string_view c) {
  std::optional<double> clock;
  // Every [%clk occurrence is tried, and a later valid one overwrites an earlier one. Malformed
  // occurrences are skipped, and at least one white space must follow the marker.
  for (std::size_t p = c.find("[%clk"); p != std::string_view::npos; p = c.find("[%clk", p + 1)) {
    std::size_t i = p + 5;
    const std::size_t sp = jsSpaceAt(c, i);
    if (!sp) continue;
    i += sp;
    // A run of more than `hi` digits does not match; only the first `hi` count, so the value
    // stays small whatever the text holds.
    const auto digits = [&](std::size_t lo, std::size_t hi, std::int64_t& out) {
      const std::size_t start = i;
      out = 0;
      for (; i < c.size() && isDigit(c[i]); ++i)
        if (i - start < hi) out = out * 10 + (c[i] - '0');
      return i - start >= lo && i - start <= hi;
    };
    std::int64_t h = 0, m = 0, sec = 0, frac = 0;
    if (!digits(1, 5, h) || at(c, i++) != ':') continue;
    if (!digits(1, 2, m) || at(c, i++) != ':') continue;
    if (!digits(1, 2, sec)) continue;
    double fraction = 0;
    if (at(c, i) == '.') {
      ++i;
      const std::size_t start = i;
      if (!digits(0, 3, frac)) continue;
      double scale = 1;
      // The scale is ten to the number of fraction digits read. For [%clk 0:05:07.25], 25 / 100
      // gives 0.25, so the value is 307.25 seconds.
      for (std::size_t k = start; k < i; ++k) scale *= 10;
      fraction = static_cast<double>(frac) / scale;
    }
    if (at(c, i) != ']') continue;
    clock = static_cast<double>(h * 3600 + m * 60 + sec) + fraction;
  }
  return clock;
}

// A node of the move tree. Reader::nodes_ starts with an empty root at index 0; the first child of
// each node continues the main line, and any later children are variations.
struct Node {
  std::string san;
  std::vector<std::string> comments;
  std::vector<std::size_t> children;
};

// Reads line by line like the interface's streaming reader.
class Reader {
 public:
  std::vector<PgnGame> games;

  void line(std::string_view text) {
    // fresh stays true only until this call consumes a tag or a closing brace. So a blank line or
    // a % line can end a game or be skipped only when the line begins in the move section.
    bool fresh = true;
    for (;;) {
      switch (state_) {
        case State::Bom:
          // The byte-order mark is checked only on the very first line, because reset returns to
          // Pre, not Bom.
          if (text.starts_with("\xef\xbb\xbf")) text.remove_prefix(3);
          state_ = State::Pre;
          [[fallthrough]];
        case State::Pre:
          if (jsIsBlank(text) || text.starts_with("%")) return;
          found_ = true;
          state_ = State::Headers;
          [[fallthrough]];
        case State::Headers: {
          if (text.starts_with("%")) return;
          std::string name, value;
          while (const std::size_t n = matchTag(text, name, value)) {
            setTag(name, value);
            text.remove_prefix(n);
            fresh = false;
          }
          // A line holding only tags, or a blank line, leaves the state at Headers, so a blank
          // line between the tags and the movetext does not end the game. Any text left after the
          // tags is read as movetext on this same line.
          if (jsIsBlank(text)) return;
          state_ = State::Moves;
          [[fallthrough]];
        }
        case State::Moves: {
          if (fresh) {
            if (text.starts_with("%")) return;
            if (jsIsBlank(text)) return emit();
          }
          std::size_t pos = 0;
          bool toComment = false;
          while (pos < text.size()) {
            const std::size_t n = matchToken(text, pos);
            if (!n) {
              // Bytes that start no token, such as move numbers and their dots, are skipped one at
              // a time.
              ++pos;
              continue;
            }
            const std::string_view token = text.substr(pos, n);
            pos += n;
            // A ; token makes the rest of the line a comment that is ignored.
            if (token == ";") return;
            if (token == "{") {
              // One space after { is dropped. The loop then re-enters in the Comment state with
              // the rest of this line.
              const std::size_t begin = at(text, pos) == ' ' ? pos + 1 : pos;
              text.remove_prefix(begin);
              state_ = State::Comment;
              toComment = true;
              break;
            }
            handleToken(token);
          }
          if (!toComment) return;
          break;
        }
        case State::Comment: {
          const std::size_t close = text.find('}');
          if (close == std::string_view::npos) {
            commentBuf_.emplace_back(text);
            return;
          }
          // As with the opening brace, one space before } is dropped. Earlier lines of the comment
          // were stored whole and are later joined with newlines.
          const std::size_t end = close > 0 && text[close - 1] == ' ' ? close - 1 : close;
          commentBuf_.emplace_back(text.substr(0, end));
          handleComment();
          // The } itself stays at the front of the text. Back in Moves it matches no token and is
          // skipped.
          text.remove_prefix(close);
          state_ = State::Moves;
          fresh = false;
          break;
        }
      }
    }
  }

  void emit() {
    if (state_ == State::Comment) handleComment();
    // found_ is set only after non-blank text has been seen, so trailing blank lines produce no
    // empty game.
    if (found_) games.push_back(finish());
    reset();
  }

 private:
  enum class State { Bom, Pre, Headers, Moves, Comment };
  // Represents one open line of play, either the main line or a variation. parent is the node the
  // next move hangs from, node is the line's latest move, and root stays true until a move is
  // played in the frame.
  struct Frame {
    std::size_t parent;  // 0 is the game's root
    bool root;
    std::optional<std::size_t> node;
  };

  void reset() {
    state_ = State::Pre;
    found_ = false;
    tags_.clear();
    nodes_.assign(1, Node{});
    stack_.assign(1, Frame{0, true, std::nullopt});
    commentBuf_.clear();
  }

  void setTag(const std::string& name, const std::string& value) {
    // Result values are normalized whether they come from a tag or from a result token in the
    // movetext.
    const std::string v = name == "Result" ? normalizeResult(value) : value;
    for (auto& [k, old] : tags_)
      if (k == name) {
        old = v;
        return;
      }
    tags_.emplace_back(name, v);
  }

  void handleToken(std::string_view token) {
    Frame& frame = stack_.back();
    if (token.starts_with("$") || token[0] == '!' || token[0] == '?') return;  // NAGs
    if (isResultToken(token)) {
      // Only results outside variations set the tag, and * never overwrites a result given in the
      // headers.
      if (stack_.size() == 1 && token != "*") setTag("Result", std::string(token));
      return;
    }
    if (token == "(") {
      const std::size_t parent = frame.parent;
      // A variation is an alternative to the enclosing line's last move, so it starts from that
      // line's parent. For 1. e4 e5 (1... c5) 2. Nf3, c5 becomes a second child of e4, Nf3 is
      // added under e5, and the main line stays e4 e5 Nf3.
      stack_.push_back(Frame{parent, false, std::nullopt});
      return;
    }
    if (token == ")") {
      if (stack_.size() > 1) stack_.pop_back();
      return;
    }
    std::string san(token);
    // Castling written with zeros, lower-case o or any dash is rewritten; for example, 0-0-0
    // becomes O-O-O.
    if (token[0] == 'O' || token[0] == '0' || token[0] == 'o') {
      std::string out;
      for (std::size_t i = 0; i < san.size(); ++i) {
        if (san[i] == '0' || san[i] == 'o') {
          out += 'O';
        } else if (const std::size_t d = dashAt(san, i); d == 3) {
          out += '-';
          i += 2;
        } else {
          out += san[i];
        }
      }
      san = out;
    } else if (token == "Z0" || token == "0000" || token == "@@@@") {
      san = "--";
    }
    // The frame's previous move becomes the parent, so the new node continues it. A frame's first
    // move attaches to the parent the frame was opened with.
    if (frame.node) frame.parent = *frame.node;
    frame.node = nodes_.size();
    frame.root = false;
    nodes_.push_back(Node{std::move(san), {}, {}});
    nodes_[frame.parent].children.push_back(*frame.node);
  }

  void handleComment() {
    std::string comment;
    for (std::size_t i = 0; i < commentBuf_.size(); ++i) {
      if (i) comment += '\n';
      comment += commentBuf_[i];
    }
    commentBuf_.clear();
    const Frame& frame = stack_.back();
    // A comment that comes before the first move of a line has no node and is dropped.
    if (frame.node) nodes_[*frame.node].comments.push_back(std::move(comment));
  }

  PgnGame finish() {
    PgnGame game;
    game.tags = tags_;
    // The main line is the chain of first children from the root. A move without a clock gets
    // nullopt, so both vectors stay the same length.
    for (std::size_t n = 0; !nodes_[n].children.empty();) {
      n = nodes_[n].children.front();
      game.sanMainLine.push_back(nodes_[n].san);
      std::optional<double> clock;
      for (const std::string& c : nodes_[n].comments)
        if (const auto v = clockIn(c)) clock = v;
      game.clockSeconds.push_back(clock);
    }
    return game;
  }

  State state_ = State::Bom;
  bool found_ = false;
  std::vector<std::pair<std::string, std::string>> tags_;
  std::vector<Node> nodes_{1};
  std::vector<Frame> stack_{Frame{0, true, std::nullopt}};
  std::vector<std::string> commentBuf_;
};

// First match of \[Name\s+"([^"]*)"\] anywhere in the text, name compared without case.
std::optional<std::string> tagValue(std::string_view text, std::string_view name) {
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  for (std::size_t p = text.find('['); p != std::string_view::npos; p = text.find('[', p + 1)) {
    std::size_t i = p + 1;
    if (text.size() - i < name.size()) break;
    bool same = true;
    for (std::size_t k = 0; k < name.size() && same; ++k)
      same = lower(text[i + k]) == lower(name[k]);
    if (!same) continue;
    i += name.size();
    const std::size_t spaces = i;
    while (std::size_t n = jsSpaceAt(text, i)) i += n;
    // At least one white space must separate the name from the opening quote.
    if (i == spaces || at(text, i) != '"') continue;
    const std::size_t close = text.find('"', i + 1);
    if (close == std::string_view::npos || at(text, close + 1) != ']') continue;
    const std::string_view value = jsTrim(text.substr(i + 1, close - i - 1));
    // The first matching tag decides: an empty value counts as missing even if a later tag has a
    // value.
    if (value.empty()) return std::nullopt;
    return std::string(value);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> PgnGame::tag(std::string_view name) const {
  for (const auto& [k, v] : tags)
    if (k == name) return v;
  return std::nullopt;
}

std::vector<PgnGame> readPgn(std::string_view original) {
  // Loose tag lines are rewritten first, the same way the interface does before its own reader.
  const std::string repaired = repairTagLines(original);
  const std::string_view text = repaired;
  Reader reader;
  std::size_t start = 0;
  for (std::size_t nl = text.find('\n'); nl != std::string_view::npos;
       nl = text.find('\n', start)) {
    // Lines end at \n, and a \r just before it is dropped. The text after the last \n is read as a
    // final line, and emit then flushes the last game.
    const std::size_t end = nl > start && text[nl - 1] == '\r' ? nl - 1 : nl;
    reader.line(text.substr(start, end - start));
    start = nl + 1;
  }
  reader.line(text.substr(start));
  reader.emit();
  return std::move(reader.games);
}

PgnHeaders parsePgnHeaders(std::string_view original) {
  const std::string repaired = repairTagLines(original);
  const std::string_view text = repaired;
  PgnHeaders h;
  if (auto v = tagValue(text, "White")) h.white = *v;
  if (auto v = tagValue(text, "Black")) h.black = *v;
  h.whiteElo = tagValue(text, "WhiteElo");
  h.blackElo = tagValue(text, "BlackElo");
  h.result = tagValue(text, "Result");
  h.date = tagValue(text, "UTCDate");
  if (!h.date) h.date = tagValue(text, "Date");
  return h;
}

}  // namespace pf::chess
