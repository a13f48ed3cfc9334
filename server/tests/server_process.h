// The built pawnforge-server run as a separate process, for what only a whole process shows:
// its open-files limit, the descriptors it inherits, its working folder, its start-up line.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pf::server::test {

struct ProcessOptions {
  std::vector<std::string> args{};    // after the program name
  std::filesystem::path workDir{};    // the temporary folder when empty
  std::optional<rlimit> openFiles{};  // RLIMIT_NOFILE of the child
  int inheritedDescriptors = 0;       // extra open descriptors the child starts with
};

class ServerProcess {
 public:
  // Starts the server and waits for its start-up line; throws std::runtime_error when it exits.
  explicit ServerProcess(const ProcessOptions& options);
  ~ServerProcess();  // SIGTERM, then waits
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  pid_t pid() const { return pid_; }
  unsigned short port() const { return port_; }
  const std::string& startLine() const { return startLine_; }
  // "Max open files" soft and hard limits, as the system shows them for the process.
  std::pair<std::string, std::string> openFilesLimit() const;

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  unsigned short port_ = 0;
  std::string startLine_;
};

// A loopback client with a receive limit, so that a server that never answers fails the test
// instead of hanging it.
class Client {
 public:
  explicit Client(unsigned short port);  // connected; throws when refused
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  void send(const std::string& bytes);
  // Everything until the server closes or `seconds` pass without data.
  std::string readAll(int seconds);
  // Whether the server has closed the connection (without waiting).
  bool closedByServer();

 private:
  int fd_ = -1;
};

}  // namespace pf::server::test
