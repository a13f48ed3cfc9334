// Writes to the store over and over from a process of its own, as a second copy of the program
// sharing the store would, or as the program does until it is killed.
//   store_writer <folder> <key> <letter> <size> <rounds>: one document, whole, each round
//   store_writer <folder> library <prefix> <rounds>: one game merged into the library each round,
//     its id printed once the write is answered
#include <cstdlib>
#include <iostream>
#include <string>

#include "store.h"

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  const std::filesystem::path folder = argv[1];
  pawnforge::Store store([&]() -> pawnforge::Result<std::filesystem::path> { return folder; });
  if (std::string(argv[2]) == "library") {
    const std::string pgn(2000, 'e');
    for (long round = 0; round < std::strtol(argv[4], nullptr, 10); ++round) {
      const std::string id = std::string(argv[3]) + "_" + std::to_string(round);
      const std::string record = R"([{"id":")" + id + R"(","timestamp":)" + std::to_string(round) +
                                 R"(,"pgn":")" + pgn + "\"}]";
      if (auto written = store.upsertRecords(pawnforge::kSavedGamesKey, record, 1000000);
          !written) {
        std::cerr << "store_writer: " << written.error() << "\n";
        return 1;
      }
      std::cout << id << std::endl;
    }
    return 0;
  }
  if (argc != 6) return 2;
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
