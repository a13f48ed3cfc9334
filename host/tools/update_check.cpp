// pawnforge-update-check: the program's own update check, download and verification, run from
// the command line by release engineers and tests. Prints one JSON object; exits with 1 when the
// release is refused, 2 on a usage error.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "minisign.h"
#include "release_check.h"
#include "release_download.h"

using namespace pawnforge;
using nlohmann::json;

namespace {

// Printed as the error text, with exit status 2, whenever readOptions refuses the arguments.
constexpr const char* kUsage =
    "usage: pawnforge-update-check --endpoint URL --pubkey BASE64 --current VERSION "
    "[--cafile PEM] [--download DIR]";

int print(const json& object, int status) {
  // The output is a single line, and the replace handler substitutes invalid UTF-8 in strings
  // instead of throwing.
  std::cout << object.dump(-1, ' ', false, json::error_handler_t::replace) << std::endl;
  return status;
}

int refuse(const std::string& error) {
  return print({{"error", error}}, 1);
}

// Arguments must come as name–value pairs. An unknown name, a repeated name, a name with no value
// after it, or a missing required option gives nullopt. For example, "--endpoint URL --current"
// fails because --current has no value.
std::optional<std::map<std::string, std::string>> readOptions(int argc, char** argv) {
  std::map<std::string, std::string> options;
  for (int i = 1; i < argc; i += 2) {
    const std::string name = argv[i];
    if (i + 1 >= argc || options.count(name)) return std::nullopt;
    if (name != "--endpoint" && name != "--pubkey" && name != "--current" && name != "--cafile" &&
        name != "--download")
      return std::nullopt;
    options[name] = argv[i + 1];
  }
  for (const char* required : {"--endpoint", "--pubkey", "--current"})
    if (!options.count(required)) return std::nullopt;
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = readOptions(argc, argv);
  if (!options) return print({{"error", kUsage}}, 2);
  const std::string& current = options->at("--current");
  const auto key = parsePublicKey(options->at("--pubkey"));
  if (!key) return refuse(key.error());

  HttpsOptions https;
  if (options->count("--cafile")) https.caFile = options->at("--cafile");
  // This 30-second limit covers the whole check request.
  https.totalLimit = std::chrono::seconds(30);
  auto found = checkForRelease(options->at("--endpoint"), current, https);
  if (!found) return refuse(found.error());
  json out{{"currentVersion", current}, {"update", nullptr}};
  // A successful check can still hold no release. That case prints "update": null and exits with
  // 0.
  if (!found.value()) return print(out, 0);

  const Release& release = *found.value();
  json update{{"version", release.version}, {"url", release.url}};
  if (release.notes) update["notes"] = *release.notes;
  if (release.date) update["date"] = *release.date;
  out["update"] = update;
  if (options->count("--download")) {
    // The check's 30-second limit is not carried over to the download, but the CA file set above
    // still applies.
    https.totalLimit = std::chrono::milliseconds(0);
    auto file = downloadRelease(release, key.value(), options->at("--download"), https, {});
    // A refused download prints only the error, so the release details gathered above are dropped.
    if (!file) return refuse(file.error());
    out["file"] = file.value().string();
  }
  return print(out, 0);
}
