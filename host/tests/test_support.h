#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "paths.h"

namespace pawnforge::test {

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// An environment of exactly these variables.
EnvLookup envOf(std::map<std::string, std::string> vars);

std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& text);
std::vector<std::string> readLines(const std::filesystem::path& file);

// A folder holding "stockfish" → the scripted fake engine, in the given mode.
class FakeEngine {
 public:
  explicit FakeEngine(const std::string& mode = "normal");
  std::filesystem::path enginePath() const { return dir_.path() / "stockfish"; }
  void setMode(const std::string& mode);
  std::vector<std::string> received() const;  // every line the engine was sent
  std::size_t starts() const;                 // how many processes were started
  void waitForReceived(const std::string& line) const;
  void release() const;  // lets a "gate" search finish

 private:
  TempDir dir_;
};

}  // namespace pawnforge::test
