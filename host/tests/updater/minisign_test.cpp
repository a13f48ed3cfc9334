/*
 * Tests the minisign reading and checking code against key pairs and signatures made by the real
 * minisign tool through test::SigningKey. Each test gets a fresh temporary folder, a key pair and
 * a small release file, and verify chains parseSignature and verifyFile with the fixture's public
 * key. The tests edit single lines of the signature text with lineOf and withLine, checking that
 * each damaged case yields its expected error constant. A table test pins down how signedVersion
 * reads the version field of a trusted comment.
 */
#include "minisign.h"

#include <gtest/gtest.h>

#include <string>

#include "fixtures.h"
#include "test_support.h"

namespace pawnforge {
namespace {

namespace fs = std::filesystem;

// Line n (from 0) of a signature file's text, and the text with that line replaced.
std::string lineOf(const std::string& text, int n) {
  // Skips n newlines, so lineOf("a\nb\nc\n", 1) gives "b". Line n is expected to exist and end
  // with a newline.
  std::size_t start = 0;
  for (int i = 0; i < n; ++i) start = text.find('\n', start) + 1;
  return text.substr(start, text.find('\n', start) - start);
}

// Keeps the newline after the replaced line: withLine("a\nb\nc\n", 1, "X") gives "a\nX\nc\n".
std::string withLine(const std::string& text, int n, const std::string& line) {
  std::size_t start = 0;
  for (int i = 0; i < n; ++i) start = text.find('\n', start) + 1;
  return text.substr(0, start) + line + text.substr(text.find('\n', start));
}

class MinisignTest : public ::testing::Test {
 protected:
  MinisignTest() : file(tmp.path() / "release.tar.gz") {
    // The explicit length of 25 keeps the zero byte and the text after it, which a C string would
    // cut off: 13 + 1 + 11 bytes.
    test::writeFile(file, std::string("release bytes\0with a zero", 25));
  }

  // A parse failure is passed through as it is. The public key is unwrapped with value(), since
  // the fixture's key is expected to parse.
  Result<Done> verify(const std::string& signatureText, const fs::path& target) const {
    auto signature = parseSignature(signatureText);
    if (!signature) return signature.failure();
    return verifyFile(target, signature.value(), parsePublicKey(signer.publicKey()).value());
  }

  test::TempDir tmp;
  test::SigningKey signer;
  fs::path file;
};

TEST_F(MinisignTest, PublicKeyAsAWholeFileOrAsItsKeyLine) {
  // The fixture's key is the whole file encoded, not the bare key line, so both input shapes are
  // tried here.
  ASSERT_EQ(signer.publicKey().size(), 152u);
  auto fromFile = parsePublicKey(signer.publicKey());
  auto fromLine = parsePublicKey(signer.keyLine());
  ASSERT_TRUE(fromFile) << fromFile.error();
  ASSERT_TRUE(fromLine) << fromLine.error();
  EXPECT_EQ(fromFile.value().keyId, fromLine.value().keyId);
  EXPECT_EQ(fromFile.value().key, fromLine.value().key);

  // Cut inside the key line: cutting the encoded file may drop only its last newline.
  const std::string truncated = test::base64("untrusted comment: minisign public key\n" +
                                             signer.keyLine().substr(0, 40) + "\n");
  // Each input must fail with the same error: empty, not base64, a cut key line, plain text, an
  // extra line, a missing comment line, and a key line whose first two characters are changed.
  for (const std::string& bad :
       {std::string(), std::string("not base64 at all!"), truncated, test::base64("just text"),
        test::base64("untrusted comment: x\n" + signer.keyLine() + "\nextra line\n"),
        test::base64("no comment line\n" + signer.keyLine() + "\n"),
        std::string("RX") + signer.keyLine().substr(2)}) {
    SCOPED_TRACE(bad);
    auto key = parsePublicKey(bad);
    ASSERT_FALSE(key);
    EXPECT_EQ(key.error(), kBadPublicKey);
  }
}

TEST_F(MinisignTest, BothSignatureFormsVerify) {
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy" : "prehashed");
    // The trusted comment is expected back verbatim, tab included.
    const std::string text = signer.sign(file, "timestamp:1\tversion:0.6.0", legacy);
    auto signature = parseSignature(text);
    ASSERT_TRUE(signature) << signature.error();
    // The legacy form is the one that is not prehashed.
    EXPECT_EQ(signature.value().prehashed, !legacy);
    EXPECT_EQ(signature.value().trustedComment, "timestamp:1\tversion:0.6.0");
    auto verified = verify(text, file);
    EXPECT_TRUE(verified) << verified.error();
    // As a release description carries it, and as plain text.
    EXPECT_TRUE(decodeSignature(test::base64(text)));
    EXPECT_TRUE(decodeSignature(text));
  }
}

TEST_F(MinisignTest, TamperedFilesAndSignaturesAreRefused) {
  // A second key pair, whose signatures must be refused as coming from another key.
  const test::SigningKey other;
  const fs::path changed = tmp.path() / "changed.tar.gz";
  std::string bytes = test::readFile(file);
  // Flips the lowest bit of byte 3, which turns "release" into "reldase".
  bytes[3] ^= 0x01;
  test::writeFile(changed, bytes);

  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy" : "prehashed");
    const std::string good = signer.sign(file, "version:0.6.0", legacy);
    // The trusted comment line edited after signing.
    const std::string comment = withLine(good, 2, "trusted comment: version:0.7.0");
    // The signature line re-labelled from one form to the other.
    const std::string main = lineOf(good, 1);
    // Swaps the second character of the signature line to claim the other form. The case expects a
    // file mismatch rather than a parse error.
    const std::string relabelled =
        withLine(good, 1, main.substr(0, 1) + (legacy ? "U" : "W") + main.substr(2));
    struct Case {
      const char* what;
      std::string signature;
      fs::path target;
      const char* error;
    };
    // Each case changes exactly one thing and must produce its own error.
    const Case cases[] = {
        {"other key", other.sign(file, "version:0.6.0", legacy), file, kOtherKey},
        {"one byte changed", good, changed, kFileMismatch},
        {"trusted comment edited", comment, file, kCommentMismatch},
        {"form relabelled", relabelled, file, kFileMismatch},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      auto verified = verify(c.signature, c.target);
      ASSERT_FALSE(verified);
      EXPECT_EQ(verified.error(), c.error);
    }
  }
}

TEST_F(MinisignTest, MalformedSignatureTextIsRefused) {
  const std::string good = signer.sign(file, "version:0.6.0");
  const std::string cases[] = {
      "",
      good.substr(0, good.find("trusted comment")),
      withLine(good, 0, "comment: x"),
      withLine(good, 2, "comment: version:0.6.0"),
      withLine(good, 1, lineOf(good, 1).substr(0, 40)),
      withLine(good, 3, "AAAA"),
      withLine(good, 1, "RX" + lineOf(good, 1).substr(2)),  // unknown algorithm
      good + "fifth line\n",
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    auto parsed = parseSignature(text);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error(), kBadSignature);
  }
  // Text that is neither base64 nor a signature file is refused by decodeSignature too.
  EXPECT_FALSE(decodeSignature("%%% not base64 %%%"));
}

TEST(SignedVersionTest, ReadsTheVersionField) {
  struct Case {
    const char* comment;
    std::optional<std::string> version;
  };
  // A version counts only as a whole tab-separated field, with a non-empty value, appearing
  // exactly once.
  const Case cases[] = {
      {"timestamp:1\tfile:a.tar.gz\tversion:0.6.0", "0.6.0"},
      {"version:1.0", "1.0"},
      {"timestamp:1\tfile:a.tar.gz", std::nullopt},
      {"timestamp:1\tfile:a.tar.gz\thashed", std::nullopt},
      {"timestamp:1\tfile:version:9.9.tar.gz", std::nullopt},  // inside another field
      {"version:", std::nullopt},
      {"version:0.6.0\tversion:0.7.0", std::nullopt},  // two answers: neither counts
      {"timestamp:1 version:0.6.0", std::nullopt},     // fields are separated by tabs
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.comment);
    EXPECT_EQ(signedVersion(c.comment), c.version);
  }
}

}  // namespace
}  // namespace pawnforge
