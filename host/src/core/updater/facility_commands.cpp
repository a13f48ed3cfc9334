/*
 * Routes the page's updater and process commands. start looks the name up in kFacilities and
 * checks the arguments against its rules. It then runs update_check through check_ and every other
 * command on the operations_ queue, replying once with a result or a failure.
 */
#include "facility_commands.h"

#include <array>
#include <chrono>

#include "command_args.h"

namespace pawnforge {

using nlohmann::json;

namespace {

struct FacilityRule {
  std::string_view name;
  std::initializer_list<ArgRule> args;
};

// The updater's operations first, then the process's, as they are registered.
const std::array<FacilityRule, 4> kFacilities{{
    {"update_check", {{"timeoutMs", ArgKind::U32}}},
    {"update_download", {{"offer", ArgKind::U32}, {"channel", ArgKind::Text}}},
    {"update_install", {{"offer", ArgKind::U32}, {"download", ArgKind::U32}}},
    {"process_restart", {}},
}};

const FacilityRule* find(std::string_view name) {
  for (const auto& rule : kFacilities)
    if (rule.name == name) return &rule;
  return nullptr;
}

// Reads the argument as a 64-bit unsigned value and narrows it to 32 bits, relying on checkArgs
// having accepted it as U32.
std::uint32_t u32(const json& args, const char* name) {
  return static_cast<std::uint32_t>(args.at(name).get<std::uint64_t>());
}

}  // namespace

// check_ calls the updater through a captured reference, so the updater must outlive this object.
FacilityCommands::FacilityCommands(Updater& updater, Restart restart, ChannelSink channels)
    : updater_(updater),
      restart_(std::move(restart)),
      channels_(std::move(channels)),
      check_([&updater](std::chrono::milliseconds limit) { return updater.check(limit); }) {}

FacilityCommands::~FacilityCommands() = default;

bool FacilityCommands::handles(std::string_view name) {
  return find(name) != nullptr;
}

void FacilityCommands::start(const std::string& name, const json& args, Reply reply) {
  const FacilityRule* rule = find(name);
  if (!rule) return reply(fail("Commande inconnue : " + name));
  if (auto checked = checkArgs(name, args, rule->args); !checked) return reply(checked.failure());
  if (name == "update_check")
    return check_.request(std::chrono::milliseconds(u32(args, "timeoutMs")), std::move(reply));
  // name, args and reply are copied or moved into the task, which may run after start returns; an
  // exception becomes an internal-error reply, so reply is still called.
  operations_.submit([this, name, args, reply = std::move(reply)] {
    try {
      reply(run(name, args));
    } catch (const std::exception& e) {
      reply(fail(std::string("Erreur interne : ") + e.what()));
    }
  });
}

Result<json> FacilityCommands::run(const std::string& name, const json& args) {
  if (name == "update_download") return download(args);
  if (name == "update_install") {
    auto installed = updater_.install(u32(args, "offer"), u32(args, "download"));
    if (!installed) return installed.failure();
    return json(nullptr);
  }
  return restart_();  // process_restart
}

Result<json> FacilityCommands::download(const json& args) {
  const std::string channel = args.at("channel").get<std::string>();
  // Each progress message goes to the page's channel as it arrives; the lambda's references are
  // valid only during this call.
  auto downloaded = updater_.download(u32(args, "offer"),
                                      [&](const json& message) { channels_(channel, message); });
  channels_(channel, std::nullopt);  // the page stops listening, whatever the outcome
  if (!downloaded) return downloaded.failure();
  return json(downloaded.value());
}

}  // namespace pawnforge
