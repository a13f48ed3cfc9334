// Writes one document over and over from a process of its own, as a second copy of the program
// sharing the store would.
//   store_writer <folder> <key> <letter> <size> <rounds>
#include <cstdlib>
#include <iostream>
#include <string>

#include "store.h"

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  const std::filesystem::path folder = argv[1];
  pawnforge::Store store([&]() -> pawnforge::Result<std::filesystem::path> { return folder; });
  const std::string text(std::strtoul(argv[4], nullptr, 10), argv[3][0]);
  int failed = 0;
  for (long round = std::strtol(argv[5], nullptr, 10); round > 0; --round) {
    if (auto written = store.write(argv[2], text); !written) {
      std::cerr << "store_writer: " << written.error() << "\n";
      ++failed;
    }
  }
  return failed == 0 ? 0 : 1;
}
