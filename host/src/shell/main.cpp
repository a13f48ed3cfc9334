// PawnForge desktop host: one window on the compiled-in interface, answering its commands.
#include <gtk/gtk.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "app_info.h"
#include "automation.h"
#include "backup.h"
#include "child_env.h"
#include "commands.h"
#include "engine_state.h"
#include "facilities.h"
#include "host_context.h"
#include "main_window.h"
#include "origin.h"
#include "painting.h"
#include "paths.h"
#include "store.h"
#include "worker_pool.h"

using namespace pawnforge;

namespace {

// The first launch opens the window; a later launch of the program (another process, same
// application id) only activates this one, which raises its window, and then ends.
void onActivate(GtkApplication* app, gpointer data) {
  auto& host = *static_cast<HostContext*>(data);
  if (host.window) return gtk_window_present(GTK_WINDOW(host.window));
  createMainWindow(host, startedByWebDriver());
  gtk_application_add_window(app, GTK_WINDOW(host.window));
  confirmStarted(host);
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  // Before the web process starts: it inherits the choice.
  if (shouldPaintOnCpu(processEnv(), "/dev/dri")) setForWebProcess(kCpuPaintingVariable, "1");
  const std::vector<std::string> args(argv, argv + argc);  // kept for restarts
  auto* host = new HostContext;
  registerFacilities(*host, args);

  // Shared state lives as long as the process; it is never torn down (see the end of main).
  // The engine's path is looked up at each start: when the system cannot name our executable,
  // that failure is the command's answer.
  auto* engine = new EngineState([] { return enginePath(); });
  auto* store = new Store([] { return storeFolder(processEnv()); });
  auto* backup =
      new BackupWriter([] { return documentsDir(processEnv()); }, BackupWriter::systemClock());
  host->commands = new Commands(*store, *engine, *backup);
  // The review's searches are independent: one engine per core.
  host->commands->useReviewEngines(
      {new EngineState([] { return enginePath(); }, kReviewEngineOptions),
       new EngineState([] { return enginePath(); }, kReviewEngineOptions)});
  host->pool = new WorkerPool;
  // Temporary files a crash left behind, once a day old (a younger one may be another copy's
  // write under way); off the window's thread.
  host->pool->submit([store, backup] {
    store->removeStaleTemporaries(kStaleTemporaryAge);
    backup->removeStaleTemporaries(kStaleTemporaryAge);
  });

  // A development server (Vite on port 4101) may stand in for the compiled-in files.
  const char* devUrl = std::getenv("PAWNFORGE_DEV_URL");
  host->startUrl = devUrl && *devUrl ? devUrl : kAppStartUrl;
  host->appOrigin = originOf(host->startUrl);

  // One program per session bus: two copies on one store would overwrite each other's work.
  GtkApplication* app = gtk_application_new(kIdentifier, G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(app, "activate", G_CALLBACK(onActivate), host);
  const int status = g_application_run(G_APPLICATION(app), argc, argv);
  // Closing the window ends the host at once: a running search is not waited for, and the
  // engine's input pipe closes with the process.
  _exit(status);
}
