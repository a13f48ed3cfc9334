/*
 * Loads the bot's opening book JSON into a two-level map: a key of moves played, then a style,
 * each leading to a list of SAN choices. choices rebuilds the key from the game's SAN moves and
 * looks up the requested style, falling back to the default style.
 */
#include "bot/opening_book.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "bot/playstyles.h"

namespace pf::server {

OpeningBook OpeningBook::load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("Livre d'ouvertures introuvable : " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  return parse(text.str());
}

OpeningBook OpeningBook::parse(std::string_view json) {
  OpeningBook book;
  try {
    const auto table = nlohmann::json::parse(json);
    // The file must be an object of objects holding string arrays; any other shape throws inside
    // nlohmann and is rethrown as the French error.
    for (const auto& [key, styles] : table.items())
      for (const auto& [style, moves] : styles.items())
        book.entries_[key][style] = moves.get<std::vector<std::string>>();
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("Livre d'ouvertures illisible : ") + e.what());
  }
  return book;
}

const std::vector<std::string>* OpeningBook::choices(const std::vector<std::string>& movesSan,
                                                     std::string_view style) const {
  // Nine moves played returns null, while eight are still looked up.
  if (movesSan.size() > kBookMaxMovesPlayed) return nullptr;
  std::string key;
  // Joins with single spaces: {"e4", "e5"} gives the key "e4 e5".
  for (std::size_t i = 0; i < movesSan.size(); ++i) {
    if (i > 0) key.push_back(' ');
    key += movesSan[i];
  }
  const auto entry = entries_.find(key);
  if (entry == entries_.end()) return nullptr;
  // The requested style is tried first, then the default; an empty list counts as missing.
  for (const auto name : {style, kDefaultPlaystyle}) {
    const auto list = entry->second.find(name);
    if (list != entry->second.end() && !list->second.empty()) return &list->second;
  }
  return nullptr;
}

}  // namespace pf::server
