#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

namespace pawnforge::test {

struct Output {
  int status = -1;  // exit status, -1 when killed
  std::string out;
  std::string err;
};

// Runs a program without a shell and captures its output; `env` entries are added to
// this process's environment.
Output runCapture(const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& env = {});

// Runs a program and throws when it fails: for the tests' own set-up steps.
void runOrThrow(const std::vector<std::string>& args);

// A certificate authority made for this test process with the openssl tool, and a server
// certificate from it for 127.0.0.1. Made once, on first use.
struct TestCa {
  std::filesystem::path caFile;
  std::filesystem::path certificate;
  std::filesystem::path key;
};
const TestCa& testCa();

// A minisign key pair made at run time with Debian's minisign (no password).
class SigningKey {
 public:
  SigningKey();
  const std::string& publicKey() const { return publicKey_; }  // Base64 of the public-key file
  std::string keyLine() const;  // the key alone, as "minisign -P" takes it
  std::filesystem::path secretKeyFile() const { return dir_.path() / "key"; }
  // The signature file's text for `file`, with the given trusted comment.
  std::string sign(const std::filesystem::path& file, const std::string& trustedComment,
                   bool legacy = false) const;

 private:
  TempDir dir_;
  std::string publicKey_;
};

std::string base64(const std::string& bytes);

// The trusted comment scripts/sign-release writes, stating `version` and, when given, the
// archive's size (releases signed before sizes were stated have none).
std::string commentFor(const std::string& version,
                       std::optional<std::uint64_t> size = std::nullopt);

// A folder laid out like an unpacked release: pawnforge/{pawnforge, .pawnforge-archive, version}.
// `program` is copied in as the program; without one a small script stands in.
void makeInstallTree(const std::filesystem::path& root, const std::string& version,
                     const std::optional<std::filesystem::path>& program = std::nullopt);

// pawnforge-{version}-linux-x86_64.tar.gz in `folder` from such a tree; `padding` adds that many
// random bytes so that a download takes several progress steps.
std::filesystem::path makeReleaseArchive(
    const std::filesystem::path& folder, const std::string& version, std::size_t padding = 0,
    const std::optional<std::filesystem::path>& program = std::nullopt);

// A release description for this platform.
std::string describeRelease(const std::string& version, const std::string& url,
                            const std::string& signatureText, const std::string& notes = "");

}  // namespace pawnforge::test
