// pawnforge-server: the companion server (engine endpoints and the interface in web mode).
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <csignal>
#include <filesystem>
#include <iostream>

#include "app/options.h"
#include "app/server.h"
#include "app/ui_folder.h"

int main(int argc, char** argv) {
  using namespace pf::server;
  auto cl = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (cl.help) {
    std::cout << usageText();
    return 0;
  }
  if (!cl.error.empty()) {
    std::cerr << cl.error << "\n" << usageText();
    return 2;
  }
  try {
    const UiFolder ui = chooseUiFolder(cl.uiGiven ? std::optional(cl.config.uiDir) : std::nullopt,
                                       std::filesystem::current_path(), PAWNFORGE_UI_INSTALL_DIR);
    cl.config.uiDir = ui.path;
    Server server(cl.config);
    std::signal(SIGPIPE, SIG_IGN);
    // Ctrl+C and SIGTERM end the server cleanly.
    boost::asio::io_context signals_io;
    boost::asio::signal_set signals(signals_io, SIGINT, SIGTERM);
    signals.async_wait([&](const boost::system::error_code&, int) { server.stop(); });
    std::thread signal_thread([&] { signals_io.run(); });
    if (!cl.config.uiDir.empty() && !std::filesystem::exists(cl.config.uiDir / "index.html"))
      std::cerr << "Attention : " << (cl.config.uiDir / "index.html").string()
                << " est introuvable ; l'interface ne sera pas servie (construire ui/ d'abord)."
                << std::endl;
    std::cout << "PawnForge : serveur compagnon sur http://localhost:" << server.port()
              << "/ (écoute sur " << cl.config.bind << ", " << cl.config.engines
              << " moteur(s), interface : "
              << (ui.path.empty() ? "aucune" : std::filesystem::absolute(ui.path).string()) << " — "
              << ui.origin << ")" << std::endl;
    server.run();
    signals_io.stop();
    signal_thread.join();
  } catch (const std::exception& e) {
    std::cerr << "pawnforge-server : " << e.what() << std::endl;
    return 1;
  }
  return 0;
}
