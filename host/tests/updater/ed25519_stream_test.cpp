// The streamed Ed25519 check against libsodium's whole-message one, and the legacy signature form
// verified without holding the file in memory.
#include "ed25519_stream.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "fixtures.h"
#include "minisign.h"
#include "test_support.h"

namespace pawnforge {
namespace {

namespace fs = std::filesystem;

// Sizes as libsodium uses them for Ed25519: a 32-byte public key and a 64-byte secret key.
struct KeyPair {
  std::array<std::uint8_t, 32> publicKey;
  std::array<std::uint8_t, 64> secretKey;
};

KeyPair newKeyPair() {
  KeyPair pair{};
  crypto_sign_keypair(pair.publicKey.data(), pair.secretKey.data());
  return pair;
}

std::array<std::uint8_t, 64> signDetached(const std::vector<std::uint8_t>& message,
                                          const KeyPair& pair) {
  std::array<std::uint8_t, 64> signature{};
  // A detached signature is 64 bytes, R in the first 32 and S in the last 32; the length output is
  // not needed.
  crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(),
                       pair.secretKey.data());
  return signature;
}

// The streamed answer, the message given in pieces of random sizes.
bool streamed(const std::array<std::uint8_t, 64>& signature,
              const std::array<std::uint8_t, 32>& publicKey,
              const std::vector<std::uint8_t>& message, std::mt19937& random) {
  // Chunks of 1 to 700 bytes exercise the verifier at many split points; an empty message feeds
  // nothing, and only verify runs.
  Ed25519StreamVerifier verifier(signature, publicKey);
  std::size_t at = 0;
  while (at < message.size()) {
    // The last chunk is cut down to the bytes that remain.
    const std::size_t piece = std::min<std::size_t>(random() % 700 + 1, message.size() - at);
    verifier.update(message.data() + at, piece);
    at += piece;
  }
  return verifier.verify();
}

bool whole(const std::array<std::uint8_t, 64>& signature,
           const std::array<std::uint8_t, 32>& publicKey,
           const std::vector<std::uint8_t>& message) {
  // libsodium returns 0 only for a valid signature.
  return crypto_sign_verify_detached(signature.data(), message.data(), message.size(),
                                     publicKey.data()) == 0;
}

TEST(Ed25519StreamTest, AgreesWithLibsodiumOnGoodAndTamperedSignatures) {
  ASSERT_GE(sodium_init(), 0);
  // Fixed seed: message sizes, flipped bits and chunk sizes are the same on every run.
  std::mt19937 random(7);
  const KeyPair other = newKeyPair();
  // L, the group order: S + L reads as the same scalar but is not its canonical form.
  const std::array<std::uint8_t, 32> order{0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58,
                                           0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14,
                                           0,    0,    0,    0,    0,    0,    0,    0,
                                           0,    0,    0,    0,    0,    0,    0,    0x10};
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const KeyPair pair = newKeyPair();
    // Round 0 uses an empty message; the other rounds use up to 4999 random bytes.
    std::vector<std::uint8_t> message(round == 0 ? 0 : random() % 5000);
    for (auto& b : message) b = static_cast<std::uint8_t>(random());
    const auto good = signDetached(message, pair);

    auto badR = good;
    // Flips one bit in the first 32 bytes, which hold R.
    badR[random() % 32] ^= static_cast<std::uint8_t>(1u << (random() % 8));
    auto badS = good;
    // Flips one bit in S at bytes 32 to 62; the last byte of S is not touched.
    badS[32 + random() % 31] ^= static_cast<std::uint8_t>(1u << (random() % 8));
    auto nonCanonical = good;
    unsigned carry = 0;
    // Adds the order to S as little-endian 32-byte numbers, carrying between bytes; any carry out
    // of the last byte is dropped.
    for (int i = 0; i < 32; ++i) {
      const unsigned sum = nonCanonical[32 + i] + order[i] + carry;
      nonCanonical[32 + i] = static_cast<std::uint8_t>(sum);
      carry = sum >> 8;
    }
    auto changed = message;
    // An empty message has no byte to flip, so a zero byte is appended, which still changes the
    // message.
    if (!changed.empty())
      changed[random() % changed.size()] ^= 0x40;
    else
      changed.push_back(0);

    struct Case {
      const char* what;
      std::array<std::uint8_t, 64> signature;
      std::array<std::uint8_t, 32> key;
      // Held by reference: message and changed outlive the cases array within each round.
      const std::vector<std::uint8_t>& message;
      bool valid;
    };
    const Case cases[] = {
        {"good", good, pair.publicKey, message, true},
        {"R changed", badR, pair.publicKey, message, false},
        {"S changed", badS, pair.publicKey, message, false},
        {"S not canonical", nonCanonical, pair.publicKey, message, false},
        {"other key", good, other.publicKey, message, false},
        {"message changed", good, pair.publicKey, changed, false},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      // Both verifiers must give the answer the case expects, so the streamed one agrees with
      // libsodium's.
      EXPECT_EQ(whole(c.signature, c.key, c.message), c.valid);
      EXPECT_EQ(streamed(c.signature, c.key, c.message, random), c.valid);
    }
  }
}

// Peak resident memory of this process since the last reset, in kilobytes.
long peakKb() {
  // The number after "VmHWM:" is in kB; stol skips the leading spaces and stops at the unit. Gives
  // -1 if the line is missing.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  return -1;
}

// Same parse for VmRSS, the memory resident at this moment.
long residentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  return -1;
}

TEST(Ed25519StreamTest, ALegacySignatureOfALargeFileIsCheckedWithoutReadingItWhole) {
  test::TempDir tmp;
  const fs::path file = tmp.path() / "release.tar.gz";
  {
    std::ofstream out(file, std::ios::binary);
    std::string block(1 << 20, '\0');
    std::mt19937 random(3);
    // 96 blocks of 1 MiB of random bytes: a 96 MiB file that cannot be held in memory without it
    // showing in the peak.
    for (int i = 0; i < 96; ++i) {
      for (auto& b : block) b = static_cast<char>(random());
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  const test::SigningKey signer;
  // legacy=true gives a signature over the file itself, not a hash of it, as the prehashed check
  // below confirms.
  const std::string text = signer.sign(file, "timestamp:1\tversion:0.6.0", /*legacy=*/true);
  auto signature = parseSignature(text);
  ASSERT_TRUE(signature) << signature.error();
  ASSERT_FALSE(signature.value().prehashed);
  const auto key = parsePublicKey(signer.publicKey()).value();

  // Writing 5 to clear_refs starts the peak over from the memory in use now.
  { std::ofstream("/proc/self/clear_refs") << "5"; }
  // before is taken after the peak reset, so peak - before is the most that verifyFile added while
  // it ran.
  const long before = residentKb();
  auto verified = verifyFile(file, signature.value(), key);
  const long peak = peakKb();
  ASSERT_TRUE(verified) << verified.error();
  ASSERT_GT(before, 0);
  // Less than 16 MiB of growth for a 96 MiB file means the file was read in pieces.
  EXPECT_LT(peak - before, 16 * 1024) << "the 96 MB file was held in memory";
}

}  // namespace
}  // namespace pawnforge
