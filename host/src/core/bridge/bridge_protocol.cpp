/*
 * Turns the page's JSON text into one of three typed bridge messages, wraps command results in
 * reply text, and makes the run's token. parseBridgeMessage checks the token before it reads the
 * kind, so a message without the right token is refused as foreign whatever else it holds.
 */
#include "bridge_protocol.h"

#include <random>

namespace pawnforge {

using nlohmann::json;

Result<BridgeMessage> parseBridgeMessage(std::string_view text, std::string_view token) {
  // With exceptions turned off, malformed text becomes a discarded value, which is not an object
  // and so is refused as a bad message.
  const json message = json::parse(text, nullptr, false);
  if (!message.is_object()) return fail(kBadMessage);
  const auto sentToken = message.find("token");
  if (sentToken == message.end() || !sentToken->is_string() ||
      !sameToken(sentToken->get_ref<const std::string&>(), token))
    return fail(kForeignPage);
  const auto kind = message.value("kind", std::string());
  if (kind == "invoke") {
    const auto name = message.find("name");
    if (name == message.end() || !name->is_string()) return fail(kBadMessage);
    const auto args = message.find("args");
    // A missing "args" becomes an empty object. A present one is passed on whatever its type, and
    // the command's own argument check judges it.
    return BridgeMessage{InvokeMessage{*name, args == message.end() ? json::object() : *args}};
  }
  const auto channel = message.find("channel");
  if (channel == message.end() || !channel->is_string()) return fail(kBadMessage);
  if (kind == "listen") {
    const auto after = message.find("after");
    // Only a non-negative integer passes: -1 or 2.5 is refused, not converted.
    if (after == message.end() || !after->is_number_unsigned()) return fail(kBadMessage);
    return BridgeMessage{ListenMessage{*channel, after->get<std::uint64_t>()}};
  }
  if (kind == "unlisten") return BridgeMessage{UnlistenMessage{*channel}};
  return fail(kBadMessage);
}

std::string replyText(const Result<json>& result) {
  const json reply = result ? json{{"ok", true}, {"value", result.value()}}
                            : json{{"ok", false}, {"error", result.error()}};
  // The replace handler turns invalid UTF-8 into replacement characters instead of throwing.
  return reply.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool sameToken(std::string_view sent, std::string_view expected) {
  if (sent.size() != expected.size() || expected.empty()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < expected.size(); ++i)
    diff |= static_cast<unsigned char>(sent[i] ^ expected[i]);
  return diff == 0;
}

std::string makeBridgeToken() {
  std::random_device device;  // the kernel's random source
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  // Each draw keeps its low four bits as one hex digit, so 32 digits carry 128 random bits.
  for (int i = 0; i < 32; ++i) token += kHex[device() & 0xF];
  return token;
}

}  // namespace pawnforge
