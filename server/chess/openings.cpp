/*
 * Holds one shared, read-only opening table, loaded from a JSON array of objects with eco, name
 * and moves fields, and finds the longest entry that a move list starts with. Each reader copies
 * the shared pointer while holding the mutex. A later loadOpenings can then swap in a new table
 * while a lookup is still walking the old one. The first reader to find nothing loaded reads the
 * default file.
 */
#include "chess/openings.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace pf::chess {

namespace {

using Table = std::vector<OpeningEntry>;

std::mutex gMutex;
std::shared_ptr<const Table> gTable;

std::shared_ptr<const Table> readTable(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("Table des ouvertures introuvable : " + file.string());
  auto table = std::make_shared<Table>();
  try {
    const nlohmann::json doc = nlohmann::json::parse(in);
    if (!doc.is_array())
      throw std::runtime_error("Table des ouvertures illisible : " + file.string());
    for (const auto& e : doc) {
      OpeningEntry entry;
      entry.opening.eco = e.at("eco").get<std::string>();
      entry.opening.name = e.at("name").get<std::string>();
      entry.moves = e.at("moves").get<std::vector<std::string>>();
      table->push_back(std::move(entry));
    }
  } catch (const nlohmann::json::exception&) {
    throw std::runtime_error("Table des ouvertures illisible : " + file.string());
  }
  return table;
}

std::shared_ptr<const Table> current() {
  std::lock_guard lock(gMutex);
  if (!gTable) {
    try {
      gTable = readTable(defaultOpeningsPath());
    } catch (const std::runtime_error&) {
      // A failed default load is kept as an empty table, so later calls do not retry the file and
      // every lookup returns nothing.
      gTable = std::make_shared<Table>();
    }
  }
  return gTable;
}

}  // namespace

std::filesystem::path defaultOpeningsPath() {
  if (const char* dir = std::getenv("PAWNFORGE_DATA_DIR"); dir && *dir)
    return std::filesystem::path(dir) / "openings.json";
  return std::filesystem::path(PAWNFORGE_DATA_DIR) / "openings.json";
}

void loadOpenings(const std::filesystem::path& file) {
  // The file is parsed before the lock is taken, so a slow read does not block lookups. If parsing
  // throws, gTable keeps its old value.
  std::shared_ptr<const Table> table = readTable(file);
  std::lock_guard lock(gMutex);
  gTable = std::move(table);
}

std::vector<OpeningEntry> openingTable() {
  return *current();
}

std::optional<Opening> lookupOpening(const std::vector<std::string>& sanList) {
  if (sanList.empty()) return std::nullopt;
  const std::shared_ptr<const Table> table = current();
  const OpeningEntry* best = nullptr;
  for (const OpeningEntry& entry : *table) {
    if (entry.moves.size() > sanList.size()) continue;
    // Only a strictly longer match replaces best, so the first of several equal-length entries
    // wins. For e4 e5 Nf3, an entry e4 e5 beats e4, and a later entry of length two is skipped.
    if (best && entry.moves.size() <= best->moves.size()) continue;
    if (std::equal(entry.moves.begin(), entry.moves.end(), sanList.begin())) best = &entry;
  }
  if (!best) return std::nullopt;
  return best->opening;
}

}  // namespace pf::chess
