#include "ed25519_stream.h"

#include <algorithm>

namespace pawnforge {

namespace {

// The order of the Ed25519 base point, little-endian.
constexpr std::array<std::uint8_t, 32> kGroupOrder{
    0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};

// s < L: the signature's scalar is written in its one canonical form.
bool canonicalScalar(const std::uint8_t* s) {
  for (int i = 31; i >= 0; --i) {
    if (s[i] < kGroupOrder[i]) return true;
    if (s[i] > kGroupOrder[i]) return false;
  }
  return false;  // equal to L
}

}  // namespace

Ed25519StreamVerifier::Ed25519StreamVerifier(const std::array<std::uint8_t, 64>& signature,
                                             const std::array<std::uint8_t, 32>& publicKey)
    : signature_(signature), publicKey_(publicKey) {
  // h = SHA-512(R || A || message), the message coming in pieces.
  crypto_hash_sha512_init(&hash_);
  crypto_hash_sha512_update(&hash_, signature_.data(), 32);
  crypto_hash_sha512_update(&hash_, publicKey_.data(), publicKey_.size());
}

void Ed25519StreamVerifier::update(const std::uint8_t* bytes, std::size_t length) {
  crypto_hash_sha512_update(&hash_, bytes, length);
}

bool Ed25519StreamVerifier::verify() {
  std::array<std::uint8_t, 64> digest{};
  crypto_hash_sha512_final(&hash_, digest.data());
  const std::uint8_t* r = signature_.data();
  const std::uint8_t* s = signature_.data() + 32;
  if (!canonicalScalar(s) || crypto_core_ed25519_is_valid_point(r) != 1 ||
      crypto_core_ed25519_is_valid_point(publicKey_.data()) != 1)
    return false;
  std::array<std::uint8_t, 32> h{};
  crypto_core_ed25519_scalar_reduce(h.data(), digest.data());
  // [S]B must equal R + [h]A.
  std::array<std::uint8_t, 32> sb{}, ha{}, expected{};
  if (crypto_scalarmult_ed25519_base_noclamp(sb.data(), s) != 0 ||
      crypto_scalarmult_ed25519_noclamp(ha.data(), h.data(), publicKey_.data()) != 0 ||
      crypto_core_ed25519_sub(expected.data(), sb.data(), ha.data()) != 0)
    return false;
  return sodium_memcmp(expected.data(), r, 32) == 0;
}

}  // namespace pawnforge
