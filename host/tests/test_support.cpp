/*
 * Test helpers: a temporary folder removed with its contents, an environment lookup built from a
 * map, whole-file and line reads and writes, and FakeEngine. FakeEngine deals with the scripted
 * fake engine only through files in its own TempDir: it writes the mode and release files and
 * reads back the logs the engine writes.
 */
#include "test_support.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace pawnforge::test {

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "pawnforge-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX inside the buffer, which is why data() is passed and pattern then
  // becomes the path.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form keeps the destructor from throwing if removal fails.
  fs::remove_all(path_, ec);
}

EnvLookup envOf(std::map<std::string, std::string> vars) {
  // vars is moved into the lambda, so the lookup owns its map and outlives the caller's.
  return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
    const auto found = vars.find(name);
    if (found == vars.end()) return std::nullopt;
    return found->second;
  };
}

std::string readFile(const fs::path& file) {
  // A missing file reads as an empty string, not an error.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

std::vector<std::string> readLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

FakeEngine::FakeEngine(const std::string& mode) {
  // enginePath is a link named stockfish to the fake engine program, so each FakeEngine has its
  // own folder for its mode, logs and release file.
  fs::create_symlink(FAKE_UCI_PATH, enginePath());
  setMode(mode);
}

void FakeEngine::setMode(const std::string& mode) {
  writeFile(dir_.path() / "mode", mode);
}

std::vector<std::string> FakeEngine::received() const {
  return readLines(dir_.path() / "received.log");
}

std::size_t FakeEngine::starts() const {
  return readLines(dir_.path() / "starts.log").size();
}

void FakeEngine::waitForReceived(const std::string& line) const {
  // No deadline of its own: ctest's timeout ends a test that never gets there.
  for (;;) {
    // Rereads the whole log on each pass, so lines the engine appends at any time are seen.
    const auto lines = received();
    if (std::find(lines.begin(), lines.end(), line) != lines.end()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void FakeEngine::release() const {
  writeFile(dir_.path() / "release", "");
}

}  // namespace pawnforge::test
