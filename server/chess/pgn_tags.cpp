/*
 * Recognizes strict PGN tag pairs at the start of a line, and rewrites lines whose last tag holds
 * unescaped inner quotes into that strict form. matchTag and repairLine share tagOpening to find
 * the bracket, the name and the opening quote. repairTagLines splits the text on \n and hands each
 * line to repairLine. repairLine first consumes every strict tag that matchTag accepts, then tries
 * to repair what remains.
 */
#include "chess/pgn_tags.h"

#include "chess/jstext.h"

namespace pf::chess {

namespace {

char at(std::string_view s, std::size_t i) {
  return i < s.size() ? s[i] : '\0';
}

bool isNameChar(char c, bool first) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return !first && (c == '_' || c == '+' || c == '#' || c == '=' || c == ':' || c == '-');
}

// Position of the opening quote of `\s*\[Name\s+"`, with the name's bounds; npos without one.
std::size_t tagOpening(std::string_view s, std::size_t& nameStart, std::size_t& nameEnd) {
  std::size_t i = 0;
  while (std::size_t n = jsSpaceAt(s, i)) i += n;
  // A name starts with a letter or digit; later bytes may also be _ + # = : or -.
  if (at(s, i) != '[' || !isNameChar(at(s, i + 1), true)) return std::string_view::npos;
  nameStart = ++i;
  while (i < s.size() && isNameChar(s[i], false)) ++i;
  nameEnd = i;
  while (std::size_t n = jsSpaceAt(s, i)) i += n;
  // White space between the name and the quote is required, so [White"x"] does not open a tag.
  if (i == nameEnd || at(s, i) != '"') return std::string_view::npos;
  return i;
}

// value.replace(/\\"/g, '"').replace(/\\\\/g, '\\')
std::string unescape(std::string_view v) {
  std::string once, out;
  for (std::size_t k = 0; k < v.size(); ++k) {
    // Unescaping takes two passes in the regex order: backslash-quote becomes a quote first, then
    // a double backslash becomes one backslash.
    const bool pair = v[k] == '\\' && k + 1 < v.size() && v[k + 1] == '"';
    once += pair ? '"' : v[k];
    k += pair;
  }
  for (std::size_t k = 0; k < once.size(); ++k) {
    out += once[k];
    k += once[k] == '\\' && k + 1 < once.size() && once[k + 1] == '\\';
  }
  return out;
}

bool isLineTerminator(std::string_view s, std::size_t i) {
  return s[i] == '\r' || s[i] == '\n' ||
         (s[i] == '\xe2' && at(s, i + 1) == '\x80' &&
          (at(s, i + 2) == '\xa8' || at(s, i + 2) == '\xa9'));
}

// The line with its loose last tag rewritten, or nothing when it has none.
bool repairLine(std::string_view line, std::string& out) {
  std::size_t kept = 0;
  std::string name, value;
  while (const std::size_t n = matchTag(line.substr(kept), name, value)) kept += n;
  const std::string_view rest = line.substr(kept);
  std::size_t nameStart, nameEnd;
  const std::size_t open = tagOpening(rest, nameStart, nameEnd);
  if (open == std::string_view::npos) return false;
  // The last characters before the trailing white space must be `"]`.
  const std::string_view trimmed = jsTrim(rest);
  const std::size_t end = static_cast<std::size_t>(trimmed.data() - rest.data()) + trimmed.size();
  // Even an empty value needs the opening quote, a closing quote and ] after open, hence the
  // minimum of open + 3.
  if (end < open + 3 || rest[end - 1] != ']' || rest[end - 2] != '"') return false;
  const std::string_view raw = rest.substr(open + 1, end - 2 - (open + 1));
  for (std::size_t k = 0; k < raw.size(); ++k)
    if (isLineTerminator(raw, k)) return false;

  std::string v = unescape(raw);
  const std::size_t first = v.find_first_not_of('"');
  // For [White ""Socrates Expert""], raw is "Socrates Expert"; stripping the outer quotes leaves
  // Socrates Expert, which is written back inside one pair of quotes. A value made only of quotes
  // becomes empty.
  v = first == std::string::npos ? std::string()
                                 : v.substr(first, v.find_last_not_of('"') - first + 1);
  out.assign(line.substr(0, kept + open + 1));
  for (char c : v) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += "\"]";
  out += rest.substr(end);
  return true;
}

}  // namespace

std::size_t matchTag(std::string_view s, std::string& name, std::string& value) {
  std::size_t nameStart, nameEnd;
  std::size_t i = tagOpening(s, nameStart, nameEnd);
  if (i == std::string_view::npos) return 0;
  const std::size_t valueStart = ++i;
  while (i < s.size() && s[i] != '"') {
    if (s[i] != '\\') {
      ++i;
      continue;
    }
    // Only backslash-quote and double backslash are valid escapes. Any other backslash stops the
    // scan, and the tag then fails the closing check.
    if (at(s, i + 1) != '"' && at(s, i + 1) != '\\') break;
    i += 2;
  }
  if (at(s, i) != '"' || at(s, i + 1) != ']') return 0;
  name = s.substr(nameStart, nameEnd - nameStart);
  value = unescape(s.substr(valueStart, i - valueStart));
  // The byte count includes the leading white space and the closing quote and bracket.
  return i + 2;
}

std::string repairTagLines(std::string_view text) {
  // Without any double quote no line can hold a tag, so the text is returned unchanged.
  if (text.find('"') == std::string_view::npos) return std::string(text);
  std::string out, line;
  out.reserve(text.size());
  std::size_t start = 0;
  for (;;) {
    const std::size_t nl = text.find('\n', start);
    const std::string_view original =
        text.substr(start, nl == std::string_view::npos ? nl : nl - start);
    if (repairLine(original, line))
      out += line;
    else
      out += original;
    if (nl == std::string_view::npos) return out;
    out += '\n';
    start = nl + 1;
  }
}

}  // namespace pf::chess
