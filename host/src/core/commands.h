#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "backup.h"
#include "engine_state.h"
#include "result.h"
#include "store.h"

namespace pawnforge {

// The host commands. Arguments are checked against each command's table before its body
// runs, so a refused call never touches the store or the engine.
class Commands {
 public:
  Commands(Store& store, EngineState& engine, const BackupWriter& backup)
      : store_(store), engine_(engine), backup_(backup) {}

  // Refuses an unknown name or a missing or mistyped argument, with the bridge's own text.
  static Result<Done> check(const std::string& name, const nlohmann::json& args);

  // Checks, then runs the body. Blocking: call from a worker thread, never the window's.
  Result<nlohmann::json> run(const std::string& name, const nlohmann::json& args);

 private:
  Store& store_;
  EngineState& engine_;
  const BackupWriter& backup_;
};

}  // namespace pawnforge
