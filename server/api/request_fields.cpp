/*
 * Reads and checks request bodies. parseObject comes first, then each field reader throws
 * RequestError(400) with a French message at the first bad field, so the order of calls in the
 * read functions decides which message a client sees. Text lengths are counted in UTF-16 units by
 * utf16Length. A FEN is additionally checked for byte length, control characters, and whether the
 * rules library accepts the position.
 */
#include "api/request_fields.h"

#include <cmath>

namespace pf::server {

using nlohmann::json;

// Counts every byte that is not a continuation byte, and counts 4-byte lead bytes twice. For
// example, "é♞𝄞" is 2 + 3 + 4 bytes and gives 1 + 1 + 2 = 4. The bytes are not otherwise checked
// as UTF-8.
std::size_t utf16Length(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) {
    if ((c & 0xC0) != 0x80) ++n;  // each code point
    if (c >= 0xF0) ++n;           // outside the basic plane: a surrogate pair
  }
  return n;
}

json parseObject(std::string_view body) {
  // With no callback and exceptions turned off, bad JSON yields a discarded value instead of
  // throwing.
  json value = json::parse(body, nullptr, false);
  if (value.is_discarded()) throw RequestError(400, "Corps de requête illisible : JSON attendu.");
  if (!value.is_object())
    throw RequestError(400, "Le corps de la requête doit être un objet JSON.");
  return value;
}

namespace {

bool hasControl(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // Rejects C0 controls, including tab, CR and LF, as well as DEL.
    if (c < 0x20 || c == 0x7F) return true;
    // U+0080..U+009F are C2 80..C2 9F in UTF-8.
    if (c == 0xC2 && i + 1 < s.size()) {
      const auto next = static_cast<unsigned char>(s[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

std::string fieldName(const char* name) {
  return std::string("« ") + name + " »";
}

// A value quoted back in a message, cut to a readable length on a character boundary.
std::string shown(std::string_view value) {
  constexpr std::size_t kMax = 40;
  if (value.size() <= kMax) return std::string(value);
  std::size_t cut = kMax;
  while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
  return std::string(value.substr(0, cut)) + "…";
}

}  // namespace

CheckedFen fenField(const json& body, const char* name) {
  const auto it = body.find(name);
  if (it == body.end() || !it->is_string())
    throw RequestError(400, "Le champ " + fieldName(name) + " doit contenir une FEN (texte).");
  const auto& fen = it->get_ref<const std::string&>();
  // The minimum counts UTF-16 units but the maximum counts bytes. A FEN of multi-byte characters
  // can therefore pass the first check and fail the second.
  if (utf16Length(fen) < kFenMinChars)
    throw RequestError(400, "FEN trop courte (10 caractères au minimum).");
  if (fen.size() > kFenMaxBytes)
    throw RequestError(400, "FEN trop longue (100 octets au maximum).");
  if (hasControl(fen)) throw RequestError(400, "FEN invalide : caractère de contrôle interdit.");
  chess::FenError error{};
  // `error` is filled only when parsing fails. Illegal separates a readable but impossible
  // position from unreadable text.
  auto pos = chess::Position::fromFen(fen, &error);
  if (!pos)
    throw RequestError(
        400,
        (error == chess::FenError::Illegal ? "Position illégale : " : "FEN invalide : ") + fen);
  return {fen, std::move(*pos)};
}

int intField(const json& body, const char* name, int fallback, int lo, int hi,
             const std::string& message) {
  const auto it = body.find(name);
  if (it == body.end()) return fallback;
  double v = 0;
  // Integers go through long long to double, so huge values are compared without int overflow. A
  // float is accepted only when it is whole: 12.0 gives 12, while 12.5 is refused, and so are
  // strings and booleans.
  if (it->is_number_integer())
    v = static_cast<double>(it->get<long long>());
  else if (it->is_number_float() && std::floor(it->get<double>()) == it->get<double>())
    v = it->get<double>();
  else
    throw RequestError(400, message);
  if (v < lo || v > hi) throw RequestError(400, message);
  return static_cast<int>(v);
}

std::optional<std::vector<std::string>> sanListField(const json& body, const char* name) {
  const auto it = body.find(name);
  if (it == body.end()) return std::nullopt;
  const std::string message = "Le champ " + fieldName(name) + " doit être une liste de coups SAN.";
  if (!it->is_array()) throw RequestError(400, message);
  std::vector<std::string> list;
  // Each item must be a string, but its content is not checked as SAN here.
  for (const auto& item : *it) {
    if (!item.is_string()) throw RequestError(400, message);
    list.push_back(item.get<std::string>());
  }
  return list;
}

std::string pgnField(const json& body) {
  const auto it = body.find("pgn");
  const std::string message = "Le PGN doit être un texte de 2 à 50000 caractères.";
  if (it == body.end() || !it->is_string()) throw RequestError(400, message);
  const auto& pgn = it->get_ref<const std::string&>();
  const auto n = utf16Length(pgn);
  // The PGN length is counted in UTF-16 units, the same way as the FEN minimum.
  if (n < kPgnMinChars || n > kPgnMaxChars) throw RequestError(400, message);
  return pgn;
}

BotConfig botField(const json& body, const Playstyles& styles) {
  const auto it = body.find("bot");
  if (it == body.end() || !it->is_object())
    throw RequestError(400, "Le champ « bot » doit décrire le bot (objet).");
  const json& bot = *it;
  BotConfig config;

  const auto engine = bot.find("engine");
  if (engine == bot.end() || !engine->is_string())
    throw RequestError(400, "Moteur du bot manquant (« maia2 » ou « stockfish17 »).");
  if (*engine == "maia2")
    config.engine = BotEngine::Maia2;
  else if (*engine == "stockfish17")
    config.engine = BotEngine::Stockfish17;
  else
    throw RequestError(400, "Moteur du bot inconnu : « " + shown(engine->get<std::string>()) +
                                " » (« maia2 » ou « stockfish17 » attendu).");

  // Unlike intField's fallback, the elo is required, so its absence is checked first and given the
  // same message.
  if (bot.find("elo") == bot.end())
    throw RequestError(400, "L'Elo du bot doit être un entier entre 400 et 3200.");
  config.elo =
      intField(bot, "elo", 0, 400, 3200, "L'Elo du bot doit être un entier entre 400 et 3200.");

  if (const auto a = bot.find("adaptive"); a != bot.end()) {
    if (!a->is_boolean()) throw RequestError(400, "Le champ « adaptive » doit être un booléen.");
    config.adaptive = a->get<bool>();
  }
  if (const auto p = bot.find("playstyle"); p != bot.end()) {
    if (!p->is_string())
      throw RequestError(400, "Le style de jeu doit être un identifiant (texte).");
    config.playstyle = p->get<std::string>();
  }
  // Checked even when the request sends no playstyle, so BotConfig's default must be a known
  // style.
  if (!styles.find(config.playstyle))
    throw RequestError(400, "Style de jeu inconnu : « " + shown(config.playstyle) + " ».");
  return config;
}

AnalyzeRequest readAnalyzeRequest(std::string_view text) {
  const auto body = parseObject(text);
  auto fen = fenField(body, "fen");
  // The defaults, 13 and 3, apply only when the field is absent. A present field outside its range
  // is refused.
  const int depth =
      intField(body, "depth", 13, 4, 22, "La profondeur doit être un entier entre 4 et 22.");
  const int multipv = intField(body, "multipv", 3, 1, 6,
                               "Le nombre de lignes (multipv) doit être un entier entre 1 et 6.");
  return {std::move(fen), depth, multipv, sanListField(body, "movesSan")};
}

ReviewRequest readReviewRequest(std::string_view text) {
  const auto body = parseObject(text);
  ReviewRequest req{pgnField(body)};
  const auto it = body.find("budget");
  // An explicit null counts as absent and leaves the Deep budget.
  if (it == body.end() || it->is_null()) return req;
  // A non-string value such as 5 matches neither "quick" nor "deep" and is refused.
  if (*it == "quick")
    req.budget = ReviewBudget::Quick;
  else if (*it != "deep")
    throw RequestError(400, "Le champ « budget » doit valoir « quick » ou « deep ».");
  return req;
}

BotMoveRequest readBotMoveRequest(std::string_view text, const Playstyles& styles) {
  const auto body = parseObject(text);
  auto fen = fenField(body, "fen");
  // A missing list becomes empty here. In an analyze request, by contrast, absence skips the
  // opening lookup.
  auto movesSan = sanListField(body, "movesSan").value_or(std::vector<std::string>{});
  // botField runs after the FEN and move list are read, so their errors are reported before any
  // bot error.
  return {std::move(fen), std::move(movesSan), botField(body, styles)};
}

}  // namespace pf::server
