// The bot's opening book, read from data/opening-book.json: the moves played so far (SAN joined
// by single spaces) to a list of SAN moves per playstyle.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pf::server {

inline constexpr std::size_t kBookMaxMovesPlayed = 8;

class OpeningBook {
 public:
  // Throws std::runtime_error (French) when the file is missing or malformed.
  static OpeningBook load(const std::filesystem::path& file);
  static OpeningBook parse(std::string_view json);

  // The style's list, else the "human_balanced" list; nothing when neither exists or more than
  // eight moves were played.
  const std::vector<std::string>* choices(const std::vector<std::string>& movesSan,
                                          std::string_view style) const;

 private:
  std::map<std::string, std::map<std::string, std::vector<std::string>, std::less<>>, std::less<>>
      entries_;
};

}  // namespace pf::server
