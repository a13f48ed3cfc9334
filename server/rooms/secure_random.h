// Identifiers drawn from the system's cryptographic source: room codes, game ids, and the
// one-way keys that stand for session ids in memory and in the journal.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace pf::server {

// No 0/O, 1/I/L: a code read aloud or copied by hand cannot be mistaken.
inline constexpr std::string_view kRoomCodeAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
inline constexpr std::size_t kRoomCodeLength = 6;

// A fresh code for which `taken` is false.
std::string makeRoomCode(const std::function<bool(const std::string&)>& taken);
// 24 lowercase hexadecimal characters.
std::string makeGameId();
// True or false with even odds.
bool coinFlip();
// A session id as the rooms keep it: a hash, so the journal never holds the id itself.
std::string sessionKey(std::string_view sessionId);

}  // namespace pf::server
