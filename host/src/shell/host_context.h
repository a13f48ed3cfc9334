#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "channel_hub.h"
#include "commands.h"
#include "facility_commands.h"
#include "updater.h"
#include "worker_pool.h"

namespace pawnforge {

// Everything the window's callbacks reach. Lives for the whole process.
struct HostContext {
  Updater* updater = nullptr;
  FacilityCommands* facilities = nullptr;  // the updater's and the process's operations
  Commands* commands = nullptr;
  WorkerPool* pool = nullptr;
  ChannelHub hub;  // window thread only
  std::string token;
  std::string appOrigin;  // the only origin whose pages may use the bridge
  std::string startUrl;
  WebKitWebContext* webContext = nullptr;
  WebKitWebView* view = nullptr;
  GtkWidget* window = nullptr;
};

}  // namespace pawnforge
