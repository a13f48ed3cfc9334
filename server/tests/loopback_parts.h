// Debian's redis-server and nginx, started by the tests on free loopback ports in a temporary
// folder of their own, so several server processes can be tested as a deployment runs them.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pf::server::test {

// A loopback port nobody listens on right now.
unsigned short freePort();
// Waits until something accepts connections on the port; throws with `what` after `seconds`.
void waitForPort(unsigned short port, const std::string& what, int seconds = 20);

// A child process, killed (SIGKILL unless stopped before) and reaped when the object goes.
class Child {
 public:
  Child() = default;
  explicit Child(const std::vector<std::string>& args, const std::filesystem::path& log = {});
  ~Child();
  Child(Child&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
  Child& operator=(Child&& other) noexcept;
  void stop(int signal);
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// redis-server without persistence on a free port.
class RedisProcess {
 public:
  RedisProcess();
  ~RedisProcess();
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_) + "/0"; }
  unsigned short port() const { return port_; }
  // Stops it (SIGKILL, its data is gone) and starts it again empty on the same port.
  void kill();
  void start();
  // One command through a fresh connection; the reply as text (integers in decimal).
  std::string query(const std::vector<std::string>& args) const;

 private:
  std::filesystem::path dir_;
  unsigned short port_;
  Child child_;
};

// nginx in front of the given loopback ports, with the shipped routes (server/deploy).
class NginxProcess {
 public:
  explicit NginxProcess(const std::vector<unsigned short>& upstreams);
  ~NginxProcess();
  unsigned short port() const { return port_; }

 private:
  std::filesystem::path dir_;
  unsigned short port_;
  Child child_;
};

}  // namespace pf::server::test
