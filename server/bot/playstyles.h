// The bot's playstyles, read from data/playstyles.json.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pf::server {

struct StyleWeights {
  double kingAttack = 1, solidity = 1, tacticalTension = 1, simplification = 1;
};

struct Playstyle {
  std::string id, label, emoji, tagline;
  int contempt = 0;
  StyleWeights weights;
  std::vector<std::string> chatLines;
};

class Playstyles {
 public:
  // Throws std::runtime_error (French) when the file is missing or malformed.
  static Playstyles load(const std::filesystem::path& file);
  static Playstyles parse(std::string_view json);

  const Playstyle* find(std::string_view id) const;
  const std::vector<Playstyle>& all() const { return styles_; }

 private:
  std::vector<Playstyle> styles_;
};

inline constexpr std::string_view kDefaultPlaystyle = "human_balanced";

}  // namespace pf::server
