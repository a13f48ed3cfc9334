// A child process that speaks a line protocol on its standard input and output: the UCI engine
// under both the desktop host and the companion server.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace pf::engine {

class ChildProcess {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Read { Line, Timeout, Closed, Failed };

  struct Started {
    std::unique_ptr<ChildProcess> process;
    int error = 0;  // errno when `process` is empty
  };
  // Starts `path` without arguments and with the environment `env`, standard error to the null
  // device, no other descriptor inherited: sockets or window-system descriptors opened without
  // close-on-exec by other threads or libraries would otherwise stay open (and bound) for as
  // long as the engine lives.
  static Started start(const std::string& path, char* const* env);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Writes the text and a line feed; 0, or the errno (EPIPE: the process's input is closed).
  int writeLine(std::string_view text);
  // Next output line without its line feed (a last unterminated line counts); waits until
  // `deadline` at most. `Failed` leaves the errno in error().
  Read readLine(std::string& line, Clock::time_point deadline = Clock::time_point::max());
  int error() const { return error_; }
  // Ends the process (SIGKILL) and waits for it; safe to call twice.
  void kill();
  pid_t pid() const { return pid_; }

 private:
  ChildProcess(pid_t pid, int toChild, int fromChild)
      : pid_(pid), toChild_(toChild), fromChild_(fromChild) {}

  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  int error_ = 0;
  std::string pending_;
};

}  // namespace pf::engine
