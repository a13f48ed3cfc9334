#pragma once

#include <string>
#include <vector>

namespace pawnforge {

// Variables this program sets for its own web process (WebKit's painting switch) must not reach
// the programs it starts for the user: Stockfish, the system browser, the restarted program.

// Sets `name` for this process and its web process, unless the user's environment already has
// it; remembered as the host's own.
void setForWebProcess(const char* name, const char* value);

// The variables setForWebProcess set.
const std::vector<std::string>& hostSetVariables();

// The environment to start a child with: this process's, without hostSetVariables().
class ChildEnvironment {
 public:
  ChildEnvironment();
  char** data() { return pointers_.data(); }
  const std::vector<std::string>& entries() const { return entries_; }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

// Removes hostSetVariables() from this process's own environment: just before it is replaced
// by another program.
void dropHostSetVariables();

}  // namespace pawnforge
