/*
 * Draws random values from libsodium: room codes from kRoomCodeAlphabet, 12-byte game ids, a coin
 * flip, and session keys as a 16-byte BLAKE2b hash of a session id, all as text. Each entry calls
 * ensureSodium first.
 */
#include "rooms/secure_random.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace pf::server {

namespace {

void ensureSodium() {
  // The static is initialised once, thread-safely; a failed init is remembered, so every later
  // call throws too.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("Source aléatoire du système indisponible.");
}

// Lowercase, two characters per byte, high nibble first: 0xA5 becomes "a5".
std::string hex(const unsigned char* bytes, std::size_t n) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out(n * 2, '0');
  for (std::size_t i = 0; i < n; ++i) {
    out[2 * i] = digits[bytes[i] >> 4];
    out[2 * i + 1] = digits[bytes[i] & 15];
  }
  return out;
}

}  // namespace

std::string makeRoomCode(const std::function<bool(const std::string&)>& taken) {
  ensureSodium();
  std::string code(kRoomCodeLength, ' ');
  do {
    for (auto& c : code)
      c = kRoomCodeAlphabet[randombytes_uniform(
          static_cast<std::uint32_t>(kRoomCodeAlphabet.size()))];
  } while (taken(code));
  return code;
}

std::string makeGameId() {
  ensureSodium();
  std::array<unsigned char, 12> bytes;
  randombytes_buf(bytes.data(), bytes.size());
  // 12 bytes give 24 hex characters.
  return hex(bytes.data(), bytes.size());
}

bool coinFlip() {
  ensureSodium();
  return randombytes_uniform(2) == 1;
}

std::string sessionKey(std::string_view sessionId) {
  ensureSodium();
  std::array<unsigned char, 16> digest;
  // Unkeyed, so the same session id always yields the same key.
  crypto_generichash(digest.data(), digest.size(),
                     reinterpret_cast<const unsigned char*>(sessionId.data()), sessionId.size(),
                     nullptr, 0);
  return hex(digest.data(), digest.size());
}

}  // namespace pf::server
