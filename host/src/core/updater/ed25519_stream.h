#pragma once

#include <sodium.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace pawnforge {

// Checks a plain Ed25519 signature over a message given in pieces, so that a large file never
// has to be held in memory: libsodium's own check wants the whole message at once. Signatures
// whose point or scalar is not in canonical form are refused, as libsodium refuses them.
class Ed25519StreamVerifier {
 public:
  Ed25519StreamVerifier(const std::array<std::uint8_t, 64>& signature,
                        const std::array<std::uint8_t, 32>& publicKey);

  void update(const std::uint8_t* bytes, std::size_t length);

  // True when the signature holds for everything given to update().
  bool verify();

 private:
  std::array<std::uint8_t, 64> signature_;
  std::array<std::uint8_t, 32> publicKey_;
  crypto_hash_sha512_state hash_;
};

}  // namespace pawnforge
