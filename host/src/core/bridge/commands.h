#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "backup.h"
#include "engine_state.h"
#include "result.h"
#include "store.h"

namespace pawnforge {

// The host commands, one table of {name, arguments, body}. Arguments are checked against the
// table before the body runs, so a refused call never touches the store or the engine.
class Commands {
 public:
  Commands(Store& store, EngineState& engine, const BackupWriter& backup)
      : store_(store), engine_(engine), backup_(backup) {}

  // How many commands the table holds (the README counts them).
  static std::size_t count();

  // Refuses an unknown name or a missing or mistyped argument, with the bridge's own text.
  static Result<Done> check(const std::string& name, const nlohmann::json& args);

  using Reply = std::function<void(Result<nlohmann::json>)>;

  // Checks, then runs the body. Store and backup bodies run on the calling thread (a worker,
  // never the window's) and answer before returning; engine commands are handed to the
  // engine's queue and answered from its thread, so no caller waits for a search.
  void dispatch(const std::string& name, const nlohmann::json& args, Reply reply);

  // dispatch, waiting for the answer.
  Result<nlohmann::json> run(const std::string& name, const nlohmann::json& args);

  Store& store() { return store_; }
  EngineState& engine() { return engine_; }
  const BackupWriter& backup() const { return backup_; }

 private:
  Store& store_;
  EngineState& engine_;
  const BackupWriter& backup_;
};

}  // namespace pawnforge
