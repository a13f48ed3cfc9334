/*
 * Reads the playstyle table, a JSON array of objects. Each object becomes a Playstyle with a
 * required id, label, four weights and chat lines, plus an optional emoji, tagline and contempt.
 * find does a linear search by id.
 */
#include "bot/playstyles.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace pf::server {

Playstyles Playstyles::load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("Fichier des styles de jeu introuvable : " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  return parse(text.str());
}

Playstyles Playstyles::parse(std::string_view json) {
  Playstyles out;
  try {
    const auto table = nlohmann::json::parse(json);
    for (const auto& item : table) {
      Playstyle p;
      p.id = item.at("id").get<std::string>();
      p.label = item.at("label").get<std::string>();
      // value() supplies the default when the key is absent; the required fields use at(), which
      // throws.
      p.emoji = item.value("emoji", "");
      p.tagline = item.value("tagline", "");
      p.contempt = item.value("contempt", 0);
      const auto& w = item.at("weights");
      p.weights = {w.at("kingAttack").get<double>(), w.at("solidity").get<double>(),
                   w.at("tacticalTension").get<double>(), w.at("simplification").get<double>()};
      p.chatLines = item.at("chatLines").get<std::vector<std::string>>();
      // Rejected because the bot picks a chat line without checking the list's size.
      if (p.chatLines.empty()) throw std::runtime_error("chatLines vide");
      out.styles_.push_back(std::move(p));
    }
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("Table des styles de jeu illisible : ") + e.what());
  }
  return out;
}

const Playstyle* Playstyles::find(std::string_view id) const {
  // With duplicate ids, the first entry in file order wins.
  for (const auto& p : styles_)
    if (p.id == id) return &p;
  return nullptr;
}

}  // namespace pf::server
