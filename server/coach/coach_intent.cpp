/*
 * Works out which question a player asked by matching keywords from a JSON table against a
 * normalised form of the question. The table is read lazily, once, under a mutex and handed out as
 * a shared pointer to a const table, so a caller keeps the table it got even if loadCoachIntents
 * swaps it meanwhile. normalizeQuestion turns the question into space-separated lower-case ASCII
 * words. readIntent returns the intent of the first key found, in table order, and pieceAsked
 * returns the piece whose word appears earliest.
 */
#include "coach/coach_intent.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "coach/french_text.h"

namespace pf::server {

namespace {

struct IntentKeys {
  CoachIntent intent;
  std::vector<std::string> keys;
};

struct PieceWords {
  chess::Role role;
  std::vector<std::string> words;
};

struct Table {
  std::vector<IntentKeys> intents;
  std::vector<PieceWords> pieces;
  std::vector<std::string> known;
};

std::optional<CoachIntent> intentFromName(std::string_view name) {
  for (auto i : {CoachIntent::Best, CoachIntent::LastMove, CoachIntent::Threat, CoachIntent::Plan,
                 CoachIntent::Better, CoachIntent::Piece, CoachIntent::Opening})
    if (intentName(i) == name) return i;
  return std::nullopt;
}

std::optional<chess::Role> roleFromName(std::string_view name) {
  static const std::pair<const char*, chess::Role> kRoles[] = {
      {"pawn", chess::Role::Pawn}, {"knight", chess::Role::Knight}, {"bishop", chess::Role::Bishop},
      {"rook", chess::Role::Rook}, {"queen", chess::Role::Queen},   {"king", chess::Role::King}};
  for (const auto& [n, r] : kRoles)
    if (name == n) return r;
  return std::nullopt;
}

// A missing key, a wrong type or an unknown intent or piece name throws. The table is only
// returned once fully read, so a half-read table is never installed.
std::shared_ptr<const Table> readTable(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  const auto json = nlohmann::json::parse(in);
  auto table = std::make_shared<Table>();
  for (const auto& e : json.at("intents")) {
    const auto intent = intentFromName(e.at("intent").get<std::string>());
    if (!intent) throw std::runtime_error("unknown coach intent in " + file.string());
    table->intents.push_back({*intent, e.at("keys").get<std::vector<std::string>>()});
  }
  for (const auto& p : json.at("pieces")) {
    const auto role = roleFromName(p.at("role").get<std::string>());
    if (!role) throw std::runtime_error("unknown piece in " + file.string());
    table->pieces.push_back({*role, p.at("words").get<std::vector<std::string>>()});
  }
  for (const auto& q : json.at("known")) table->known.push_back(frenchSpaces(q.get<std::string>()));
  return table;
}

std::mutex gMutex;
std::shared_ptr<const Table> gTable;

std::filesystem::path defaultPath() {
  // A non-empty environment value overrides the directory fixed at build time; an empty one is
  // ignored.
  if (const char* dir = std::getenv("PAWNFORGE_DATA_DIR"); dir && *dir)
    return std::filesystem::path(dir) / "coach-intents.json";
  return std::filesystem::path(PAWNFORGE_DATA_DIR) / "coach-intents.json";
}

// The first caller reads the file. A failed read installs an empty table that stays until
// loadCoachIntents replaces it, so the file is not tried again on later calls.
std::shared_ptr<const Table> current() {
  std::lock_guard lock(gMutex);
  if (!gTable) {
    try {
      gTable = readTable(defaultPath());
    } catch (const std::exception&) {
      // Without its table the reader understands nothing: every question gets the general
      // answer, which is still drawn from the facts.
      gTable = std::make_shared<Table>();
    }
  }
  return gTable;
}

// The ASCII letters of U+00C0..U+00FF once lowercased and stripped of accents; empty where
// the letter has no decomposition (ð, ø, ß, þ...) and so separates words, as on the interface.
const char* foldLatin1(unsigned cp) {
  static const char* const kFold[64] = {
      "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
      "",  "n", "o", "o", "o", "o", "o",  "",  "",  "u", "u", "u", "u", "y", "",  "",
      "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
      "",  "n", "o", "o", "o", "o", "o",  "",  "",  "u", "u", "u", "u", "y", "",  "y"};
  // Only code points U+00C0 to U+00FF are folded. Any other code point yields an empty string,
  // which put treats as a word separator.
  return cp >= 0xC0 && cp <= 0xFF ? kFold[cp - 0xC0] : "";
}

// Only a leading space is added, so a key must begin a word but may end inside one: "menac" is
// found in " il menace ", "enace" is not.
bool contains(const std::string& normalized, const std::string& key) {
  return normalized.find(" " + key) != std::string::npos;
}

}  // namespace

std::string_view intentName(CoachIntent intent) {
  switch (intent) {
    case CoachIntent::Best:
      return "best";
    case CoachIntent::LastMove:
      return "last_move";
    case CoachIntent::Threat:
      return "threat";
    case CoachIntent::Plan:
      return "plan";
    case CoachIntent::Better:
      return "better";
    case CoachIntent::Piece:
      return "piece";
    case CoachIntent::Opening:
      return "opening";
    case CoachIntent::Unknown:
      return "unknown";
  }
  return "unknown";
}

std::string normalizeQuestion(std::string_view q) {
  std::string words;
  // gap starts true, so the first word gets no leading space, and each run of separators between
  // words gives exactly one space.
  bool gap = true;
  auto put = [&](std::string_view letters) {
    if (letters.empty()) {
      gap = true;
      return;
    }
    if (gap && !words.empty()) words += ' ';
    gap = false;
    words += letters;
  };
  for (std::size_t i = 0; i < q.size();) {
    const auto c = static_cast<unsigned char>(q[i]);
    unsigned cp = c;
    std::size_t len = 1;
    // Two-byte sequences are decoded into a code point. Three- and four-byte sequences are skipped
    // whole and keep cp at the lead byte, so they fall through to the separator branch. A lone or
    // trailing byte does the same.
    if (c >= 0xC0 && c < 0xE0 && i + 1 < q.size()) {
      cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(q[i + 1]) & 0x3Fu);
      len = 2;
    } else if (c >= 0xE0 && c < 0xF0) {
      len = 3;
    } else if (c >= 0xF0) {
      len = 4;
    }
    i += len;
    if (cp < 0x80) {
      char a = static_cast<char>(cp);
      if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
      if ((a >= 'a' && a <= 'z') || (a >= '0' && a <= '9'))
        put(std::string_view(&a, 1));
      else
        put({});
    } else if (cp == 0x152 || cp == 0x153) {
      // Œ and œ (U+0152, U+0153) fold to "oe", so "cœur" reads as " coeur ".
      put("oe");
    } else {
      put(len == 2 ? foldLatin1(cp) : "");
    }
  }
  // A question with no words gives a single space, in which no key of one or more characters can
  // be found.
  return words.empty() ? " " : " " + words + " ";
}

CoachIntent readIntent(std::string_view question) {
  const auto table = current();
  const auto text = normalizeQuestion(question);
  // The first intent in table order with a matching key wins, even when a later intent's key also
  // appears.
  for (const auto& e : table->intents)
    for (const auto& k : e.keys)
      if (contains(text, k)) return e.intent;
  return CoachIntent::Unknown;
}

std::optional<chess::Role> pieceAsked(std::string_view question) {
  const auto table = current();
  const auto text = normalizeQuestion(question);
  std::optional<chess::Role> best;
  std::size_t bestAt = std::string::npos;
  // The smallest position over all words of all pieces wins. On a tie the earlier table entry
  // stays, because only a strictly smaller position replaces it.
  for (const auto& p : table->pieces)
    for (const auto& w : p.words) {
      const auto at = text.find(" " + w);
      if (at != std::string::npos && (!best || at < bestAt)) {
        best = p.role;
        bestAt = at;
      }
    }
  return best;
}

std::vector<std::string> knownQuestions() {
  return current()->known;
}

void loadCoachIntents(const std::filesystem::path& file) {
  // The file is read before the lock is taken; a read error throws and leaves the current table in
  // place.
  auto table = readTable(file);
  std::lock_guard lock(gMutex);
  gTable = std::move(table);
}

}  // namespace pf::server
