/*
 * Checks and splits JSON text in place without building values, through one cursor class, Scanner,
 * that skips white space before each token and steps over strings, numbers, literals and whole
 * nested values. isJsonText reads one value and then requires nothing but white space.
 * splitJsonArray walks a top-level array one element at a time. It reads object elements member by
 * member through readRecord, so the last `id` and `timestamp` are kept, and it records each
 * element's exact byte span from position() to end(). RecordId's equality and hash let ids serve
 * as keys in hashed sets.
 */
#include "json_scan.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <system_error>

namespace pawnforge {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// -1 marks a character that is not a hex digit, which hex4 treats as failure.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Picks one to four bytes by range. For example, 0xE9 is below 0x800, so it gives 0xC3 (0xC0|3)
// and 0xA9 (0x80|0x29). Lone surrogates fall in the three-byte branch and are written as they are.
void appendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// A JSON number's value as JavaScript reads it: the nearest double, ±Infinity past the range.
double numberValue(std::string_view text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // number() has already checked the grammar, so the only failure left is range. Then the
  // exponent's sign decides the result: "1e-400" gives 0, and "-1e400" gives -Infinity.
  if (ec != std::errc::result_out_of_range) return value;
  const bool negative = text.front() == '-';
  const auto e = text.find_first_of("eE");
  // text[e+1] exists because number() requires digits after the exponent letter. Without an
  // exponent, only text starting with "0" can underflow.
  const bool tiny = e != std::string_view::npos ? text[e + 1] == '-'
                                                : text.substr(negative ? 1 : 0).starts_with("0");
  const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  return negative ? -magnitude : magnitude;
}

// A cursor i_ over s_. Every public reader skips white space first. take, peek and word leave the
// token unread when they fail, but string and number may stop partway into it, so a false result
// from those ends the whole parse.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : s_(text) {}

  bool atEnd() {
    skipSpace();
    return i_ == s_.size();
  }

  bool take(char c) {
    skipSpace();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }

  bool peek(char c) {
    skipSpace();
    return i_ < s_.size() && s_[i_] == c;
  }

  // Just past the last character read.
  std::size_t end() const { return i_; }

  bool startsNumber() {
    skipSpace();
    return i_ < s_.size() && (s_[i_] == '-' || isDigit(s_[i_]));
  }

  // Moves past white space and tells where the next value starts.
  std::size_t position() {
    skipSpace();
    return i_;
  }

  // A string at the cursor; its characters go to `decoded` when given.
  bool string(std::string* decoded) {
    skipSpace();
    if (i_ >= s_.size() || s_[i_] != '"') return false;
    ++i_;
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '"') {
        ++i_;
        return true;
      }
      // JSON requires control characters to be escaped, so a literal one fails the string.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        if (decoded) *decoded += c;
        ++i_;
        continue;
      }
      // A backslash that is the last character of the text fails.
      if (++i_ >= s_.size()) return false;
      const char e = s_[i_++];
      char plain = 0;
      switch (e) {
        case '"':
          plain = '"';
          break;
        case '\\':
          plain = '\\';
          break;
        case '/':
          plain = '/';
          break;
        case 'b':
          plain = '\b';
          break;
        case 'f':
          plain = '\f';
          break;
        case 'n':
          plain = '\n';
          break;
        case 'r':
          plain = '\r';
          break;
        case 't':
          plain = '\t';
          break;
        case 'u': {
          std::uint32_t unit = 0;
          if (!hex4(unit)) return false;
          if (!decoded) break;
          // A high surrogate followed by an escaped low one is one character; any other
          // surrogate stays as it is, as it does in a JavaScript string.
          if (unit >= 0xD800 && unit <= 0xDBFF && s_.substr(i_, 2) == "\\u") {
            std::size_t back = i_;
            i_ += 2;
            std::uint32_t low = 0;
            if (hex4(low) && low >= 0xDC00 && low <= 0xDFFF) {
              appendUtf8(*decoded, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
              break;
            }
            i_ = back;
          }
          appendUtf8(*decoded, unit);
          break;
        }
        default:
          return false;
      }
      if (plain && decoded) *decoded += plain;
    }
    // The text ended before the closing quote.
    return false;
  }

  // A number at the cursor; its text goes to `text` when given.
  bool number(std::string_view* text) {
    skipSpace();
    const std::size_t start = i_;
    // The integer part is either a single 0 or a run of digits. So "01" reads as "0", and the "1"
    // left behind makes the caller's next take fail.
    if (i_ < s_.size() && s_[i_] == '-') ++i_;
    if (i_ >= s_.size()) return false;
    if (s_[i_] == '0') {
      ++i_;
    } else if (isDigit(s_[i_])) {
      while (i_ < s_.size() && isDigit(s_[i_])) ++i_;
    } else {
      // A leading '+' or '.' is no number.
      return false;
    }
    if (i_ < s_.size() && s_[i_] == '.') {
      ++i_;
      // "1." and "1e" fail, because a fraction or exponent needs at least one digit.
      if (!digits()) return false;
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      if (!digits()) return false;
    }
    if (text) *text = s_.substr(start, i_ - start);
    return true;
  }

  bool word(std::string_view w) {
    skipSpace();
    if (s_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }

  // Any one value, nested as deep as it goes (an explicit stack, no recursion).
  bool value() {
    // `open` holds the opening bracket of each container not yet closed, innermost last.
    std::vector<char> open;
    for (;;) {
      skipSpace();
      if (i_ >= s_.size()) return false;
      const char c = s_[i_];
      bool expectValue = false;
      if (c == '{' || c == '[') {
        ++i_;
        const char close = c == '{' ? '}' : ']';
        // An empty "{}" or "[]" is a complete value and goes straight to the closing loop.
        // Otherwise, an object needs a key string and a colon before its first value.
        if (!take(close)) {
          open.push_back(c);
          if (c == '{' && !(string(nullptr) && take(':'))) return false;
          continue;
        }
      } else if (!scalar()) {
        return false;
      }
      // After a value: close what ends here, then find where the next value starts.
      while (!expectValue) {
        if (open.empty()) return true;
        const char container = open.back();
        if (take(',')) {
          if (container == '{' && !(string(nullptr) && take(':'))) return false;
          expectValue = true;
        } else if (take(container == '{' ? '}' : ']')) {
          open.pop_back();
        } else {
          return false;
        }
      }
    }
  }

 private:
  void skipSpace() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
      ++i_;
  }

  bool digits() {
    const std::size_t start = i_;
    while (i_ < s_.size() && isDigit(s_[i_])) ++i_;
    return i_ > start;
  }

  bool hex4(std::uint32_t& unit) {
    // i_ never passes s_.size(), so the subtraction cannot wrap.
    if (s_.size() - i_ < 4) return false;
    unit = 0;
    for (int k = 0; k < 4; ++k) {
      const int h = hexValue(s_[i_ + k]);
      if (h < 0) return false;
      unit = unit * 16 + static_cast<std::uint32_t>(h);
    }
    i_ += 4;
    return true;
  }

  // Called only with the cursor inside the text. Anything that is not a string or literal must
  // parse as a number.
  bool scalar() {
    const char c = s_[i_];
    if (c == '"') return string(nullptr);
    if (c == 't') return word("true");
    if (c == 'f') return word("false");
    if (c == 'n') return word("null");
    return number(nullptr);
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

// The value of an `id` member: its kind and, for texts and numbers, what it is.
bool readId(Scanner& in, RecordId& id) {
  using Kind = RecordId::Kind;
  // The id is reset first, so a later `id` member replaces an earlier one entirely. A composite id
  // is only checked; its contents are not kept.
  id = RecordId{};
  std::string_view number;
  if (in.peek('"')) {
    id.kind = Kind::Text;
    return in.string(&id.text);
  }
  if (in.peek('{') || in.peek('[')) {
    id.kind = Kind::Composite;
    return in.value();
  }
  if (in.word("null"))
    id.kind = Kind::Null;
  else if (in.word("true"))
    id.kind = Kind::True;
  else if (in.word("false"))
    id.kind = Kind::False;
  else if (in.number(&number))
    id.kind = Kind::Number, id.number = numberValue(number);
  else
    return false;
  return true;
}

// An object element: every member checked, the last `id` and `timestamp` kept.
bool readRecord(Scanner& in, ArrayItem& item) {
  if (!in.take('{')) return false;
  if (in.take('}')) return true;
  do {
    std::string key;
    if (!in.string(&key) || !in.take(':')) return false;
    if (key == "id") {
      if (!readId(in, item.id)) return false;
    } else if (key == "timestamp") {
      std::string_view number;
      if (in.startsNumber()) {
        if (!in.number(&number)) return false;
        const double t = numberValue(number);
        // A timestamp out of range (1e400 gives Infinity) counts as 0, as does a member that is
        // not a number. A later `timestamp` member overwrites an earlier one.
        item.timestamp = std::isfinite(t) ? t : 0;
      } else {
        if (!in.value()) return false;
        item.timestamp = 0;
      }
    } else if (!in.value()) {
      return false;
    }
  } while (in.take(','));
  return in.take('}');
}

}  // namespace

bool RecordId::operator==(const RecordId& other) const {
  // A composite id equals nothing, not even itself, so records with such ids are never merged as
  // duplicates.
  if (kind != other.kind || kind == Kind::Composite) return false;
  if (kind == Kind::Text) return text == other.text;
  // Compared as doubles, so 0 and -0 are equal.
  if (kind == Kind::Number) return number == other.number;
  return true;
}

std::size_t RecordId::hash() const {
  // The kind is multiplied into the hash so that equal bits of different kinds hash apart. -0 is
  // hashed as 0 to stay consistent with ==.
  const std::size_t base = static_cast<std::size_t>(kind) * 0x9E3779B97F4A7C15ull;
  if (kind == Kind::Text) return base ^ std::hash<std::string>{}(text);
  if (kind == Kind::Number) return base ^ std::hash<double>{}(number == 0 ? 0.0 : number);
  return base;
}

bool isJsonText(std::string_view text) {
  Scanner in(text);
  // Text after the value, other than white space, makes it not JSON.
  return in.value() && in.atEnd();
}

std::optional<std::vector<ArrayItem>> splitJsonArray(std::string_view text) {
  Scanner in(text);
  if (!in.take('[')) return std::nullopt;
  std::vector<ArrayItem> items;
  if (!in.take(']')) {
    do {
      ArrayItem item;
      // position() skips white space, so each span starts at the element's first character and
      // ends just past its last, leaving out the white space between elements.
      const std::size_t start = in.position();
      // A non-object element is only checked, and it keeps an Absent id and timestamp 0.
      const bool ok = in.peek('{') ? readRecord(in, item) : in.value();
      if (!ok) return std::nullopt;
      item.text = text.substr(start, in.end() - start);
      items.push_back(std::move(item));
    } while (in.take(','));
    if (!in.take(']')) return std::nullopt;
  }
  if (!in.atEnd()) return std::nullopt;
  return items;
}

}  // namespace pawnforge
