// PawnForge desktop host: one window on the compiled-in interface, answering its commands.
#include <gtk/gtk.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "automation.h"
#include "backup.h"
#include "commands.h"
#include "engine_state.h"
#include "facilities.h"
#include "host_context.h"
#include "main_window.h"
#include "origin.h"
#include "paths.h"
#include "store.h"
#include "worker_pool.h"

using namespace pawnforge;

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> args(argv, argv + argc);  // before GTK takes its options out
  gtk_init(&argc, &argv);
  auto* host = new HostContext;
  registerFacilities(*host, args);

  // Shared state lives as long as the process; it is never torn down (see the end of main).
  auto exeDir = executableDir();
  auto* engine =
      new EngineState(exeDir ? exeDir.value() / "stockfish" : std::filesystem::path("stockfish"));
  auto* store = new Store([] { return storeFolder(processEnv()); });
  auto* backup =
      new BackupWriter([] { return documentsDir(processEnv()); }, BackupWriter::systemClock());
  host->commands = new Commands(*store, *engine, *backup);
  host->pool = new WorkerPool;

  // A development server (Vite on port 4101) may stand in for the compiled-in files.
  const char* devUrl = std::getenv("PAWNFORGE_DEV_URL");
  host->startUrl = devUrl && *devUrl ? devUrl : kAppStartUrl;
  host->appOrigin = originOf(host->startUrl);

  createMainWindow(*host, startedByWebDriver());
  confirmStarted(*host);
  gtk_main();
  // Closing the window ends the host at once: a running search is not waited for, and the
  // engine's input pipe closes with the process.
  _exit(0);
}
