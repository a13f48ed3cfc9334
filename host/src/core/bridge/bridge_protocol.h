#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

#include "result.h"

namespace pawnforge {

// What the page's bridge script posts, as JSON text. Every message carries the token that only
// the bridge script of the host's own page knows.
struct InvokeMessage {
  std::string name;
  nlohmann::json args;
};
struct ListenMessage {
  std::string channel;
  std::uint64_t after;  // highest index the page already has
};
struct UnlistenMessage {
  std::string channel;
};
using BridgeMessage = std::variant<InvokeMessage, ListenMessage, UnlistenMessage>;

inline constexpr const char* kBadMessage = "Message du pont invalide";
inline constexpr const char* kForeignPage = "Appel refusé : page étrangère à l'application";

Result<BridgeMessage> parseBridgeMessage(std::string_view text, std::string_view token);

// Reply text handed back to the page: {"ok":true,"value":…} or {"ok":false,"error":"…"}.
std::string replyText(const Result<nlohmann::json>& result);

// Compares a sent token with ours in time that does not depend on where they differ; an empty
// token of ours matches nothing.
bool sameToken(std::string_view sent, std::string_view expected);

// A fresh random token (hex) for one run of the bridge.
std::string makeBridgeToken();

}  // namespace pawnforge
