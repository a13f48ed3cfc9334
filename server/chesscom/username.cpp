/*
 * Checks Chess.com user names, lower-cases them and builds the French refusal message.
 * checkUsername tests the length first, then the alphabet, and only then calls asciiLower, so the
 * key it returns differs from the input only in ASCII letter case.
 */
#include "chesscom/username.h"

#include <algorithm>

namespace pf::server {

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::optional<std::string> checkUsername(std::string_view name) {
  if (name.size() < kUsernameMin || name.size() > kUsernameMax) return std::nullopt;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
    if (!ok) return std::nullopt;
  }
  return asciiLower(name);
}

std::string invalidUsernameMessage(std::string_view name) {
  constexpr std::size_t kShown = 40;
  // The cut counts bytes, not characters, so a 45-byte name is first cut at byte 40 before the
  // loop below moves back to a character start.
  std::size_t cut = std::min(name.size(), kShown);
  // Never cut a UTF-8 sequence in two.
  while (cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
    --cut;
  std::string shown(name.substr(0, cut));
  // The ellipsis is added only when bytes were dropped, so a name of exactly 40 bytes is shown
  // whole.
  if (cut < name.size()) shown += "…";
  return "Pseudo Chess.com invalide : « " + shown +
         " ». Un pseudo compte de 2 à 40 caractères : lettres, chiffres, « _ » ou « - ».";
}

}  // namespace pf::server
