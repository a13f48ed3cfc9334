// A child process that speaks a line protocol on its standard input and output.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>

namespace pf::server {

class ChildProcess {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Read { Line, Timeout, Closed };

  // Starts `path` without arguments, standard error to the null device, no other descriptor
  // inherited. Throws std::runtime_error with the system's text when it cannot be started.
  explicit ChildProcess(const std::string& path);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Writes the text and a line feed in one write; false when the pipe is broken.
  bool writeLine(std::string_view text);
  // Next output line, trimmed; waits until `deadline` at most.
  Read readLine(std::string& line, Clock::time_point deadline);
  // Ends the process (SIGKILL) and waits for it; safe to call twice.
  void kill();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  std::string pending_;
};

}  // namespace pf::server
