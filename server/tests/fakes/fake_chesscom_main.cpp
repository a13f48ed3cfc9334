// pf_fake_chesscom: the Chess.com stand-in as a program, for browser tests of the real server.
//   pf_fake_chesscom [--port N] [--fixtures DIR]
// Prints the API address on one line, then serves until SIGINT or SIGTERM.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include "fake_chesscom.h"

int main(int argc, char** argv) {
  unsigned short port = 0;
  std::filesystem::path fixtures = pf::server::test::FakeChessCom::defaultFixtures();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--port")
      port = static_cast<unsigned short>(std::atoi(argv[i + 1]));
    else if (a == "--fixtures")
      fixtures = argv[i + 1];
    else {
      std::cerr << "Usage : pf_fake_chesscom [--port N] [--fixtures DOSSIER]\n";
      return 2;
    }
  }
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // the server's threads inherit the mask
  try {
    pf::server::test::FakeChessCom fake(fixtures, port);
    std::cout << fake.apiBase() << std::endl;
    int received = 0;
    sigwait(&signals, &received);
  } catch (const std::exception& e) {
    std::cerr << "pf_fake_chesscom : " << e.what() << std::endl;
    return 1;
  }
  return 0;
}
