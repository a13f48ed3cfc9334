/*
 * Records the variables this program sets for its web process and builds a copy of the environment
 * without them for child programs. setForWebProcess adds a name only when it was absent.
 * ChildEnvironment copies environ minus those names when it is constructed, and
 * dropHostSetVariables clears them from this process.
 */
#include "child_env.h"

#include <cstdlib>
#include <string_view>

extern char** environ;

namespace pawnforge {

namespace {

std::vector<std::string>& hostSet() {
  static std::vector<std::string> names;
  return names;
}

bool isHostSet(std::string_view entry) {
  const auto eq = entry.find('=');
  // An entry without '=' gives npos, so the whole entry is taken as the name.
  const std::string_view name = entry.substr(0, eq);
  for (const auto& set : hostSet())
    if (name == set) return true;
  return false;
}

}  // namespace

void setForWebProcess(const char* name, const char* value) {
  if (std::getenv(name)) return;  // the user's choice stands, and stays theirs
  ::setenv(name, value, 0);
  hostSet().emplace_back(name);
}

const std::vector<std::string>& hostSetVariables() {
  return hostSet();
}

ChildEnvironment::ChildEnvironment() {
  for (char** entry = environ; entry && *entry; ++entry)
    if (!isHostSet(*entry)) entries_.emplace_back(*entry);
  // The pointers are taken only after entries_ has stopped growing, so no reallocation moves the
  // strings they point into; the trailing null ends the array, as exec-style calls expect.
  for (auto& entry : entries_) pointers_.push_back(entry.data());
  pointers_.push_back(nullptr);
}

void dropHostSetVariables() {
  for (const auto& name : hostSet()) ::unsetenv(name.c_str());
}

}  // namespace pawnforge
