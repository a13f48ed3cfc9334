/*
 * Parses a release description from JSON into a Release for this platform and checks that its
 * download address is HTTPS. Each refusal carries a prefix naming the description, followed by the
 * reason.
 */
#include "release.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "version.h"

namespace pawnforge {

using nlohmann::json;

namespace {

constexpr const char* kBadDescription = "Description de mise à jour invalide : ";

Failure bad(const std::string& why) {
  return fail(kBadDescription + why);
}

// A value of the wrong type counts as absent, the same as a missing key.
std::optional<std::string> optionalText(const json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

bool isHttpsUrl(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  if (url.size() <= kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
  return url[kScheme.size()] != '/';
}

Result<Release> parseReleaseDescription(std::string_view text) {
  // Without exceptions, malformed JSON yields a discarded value, which is not an object and so is
  // refused below.
  const json description = json::parse(text, nullptr, false);
  if (!description.is_object()) return bad("document JSON attendu");
  const auto version = description.find("version");
  if (version == description.end() || !version->is_string()) return bad("version absente");
  Release release;
  release.version = version->get<std::string>();
  // checkForRelease relies on this check when it dereferences parseVersion of this version.
  if (!parseVersion(release.version)) return bad("version « " + release.version + " » illisible");
  release.notes = optionalText(description, "notes");
  release.date = optionalText(description, "pub_date");

  const auto platforms = description.find("platforms");
  if (platforms == description.end() || !platforms->is_object()) return bad("platforms absent");
  const auto platform = platforms->find(kPlatformKey);
  if (platform == platforms->end() || !platform->is_object())
    return bad(std::string("aucune version pour ") + kPlatformKey);
  const auto url = optionalText(*platform, "url");
  const auto signature = optionalText(*platform, "signature");
  if (!url || url->empty()) return bad(std::string("adresse absente pour ") + kPlatformKey);
  if (!signature || signature->empty())
    return bad(std::string("signature absente pour ") + kPlatformKey);
  if (!isHttpsUrl(*url)) return bad("adresse de téléchargement non HTTPS (" + *url + ")");
  release.url = *url;
  release.signature = *signature;
  return release;
}

}  // namespace pawnforge
