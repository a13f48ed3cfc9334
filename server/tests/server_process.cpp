#include "server_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <regex>
#include <stdexcept>

namespace pf::server::test {

ServerProcess::ServerProcess(const ProcessOptions& o) {
  std::vector<std::string> args{PF_SERVER_EXE};
  args.insert(args.end(), o.args.begin(), o.args.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  std::vector<int> extra;
  // Opened without close-on-exec before the fork, so the child keeps these descriptors across
  // exec; the parent closes its own copies right after.
  for (int i = 0; i < o.inheritedDescriptors; ++i) extra.push_back(::open("/dev/null", O_RDONLY));
  // Built before fork because the child may only make async-signal-safe calls.
  const std::string dir =
      (o.workDir.empty() ? std::filesystem::temp_directory_path() : o.workDir).string();
  pid_ = ::fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls until exec.
    if (o.openFiles) ::setrlimit(RLIMIT_NOFILE, &*o.openFiles);
    ::dup2(out[1], STDOUT_FILENO);
    if (::chdir(dir.c_str()) == 0) ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  for (int fd : extra) ::close(fd);
  ::close(out[1]);
  output_ = out[0];
  if (pid_ < 0) throw std::runtime_error("fork");

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::string text;
  // A child that dies before printing makes read return 0 and ends the loop; the regex check below
  // then throws with whatever text was read.
  while (text.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{output_, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[512];
    const auto n = ::read(output_, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  startLine_ = text.substr(0, text.find('\n'));
  std::smatch m;
  if (!std::regex_search(startLine_, m, std::regex("http://localhost:(\\d+)/")))
    throw std::runtime_error("no start-up line: " + text);
  port_ = static_cast<unsigned short>(std::stoi(m[1]));
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    // 200 waits of 50 ms give the child about 10 s to stop before SIGKILL and a blocking wait.
    for (int i = 0; i < 200; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      ::usleep(50000);
    }
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  if (output_ >= 0) ::close(output_);
}

std::pair<std::string, std::string> ServerProcess::openFilesLimit() const {
  // An empty pair when no such line is read, for example once the process is gone and the file
  // cannot be opened.
  std::ifstream in("/proc/" + std::to_string(pid_) + "/limits");
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_search(line, m, std::regex("^Max open files\\s+(\\S+)\\s+(\\S+)")))
      return {m[1], m[2]};
  }
  return {};
}

Client::Client(unsigned short port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    const int e = errno;
    if (fd_ >= 0) ::close(fd_);
    throw std::runtime_error(std::string("connect: ") + std::strerror(e));
  }
}

Client::~Client() {
  if (fd_ >= 0) ::close(fd_);
}

void Client::send(const std::string& bytes) {
  std::string_view rest = bytes;
  while (!rest.empty()) {
    // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE; on that error the
    // rest of the bytes is dropped.
    const auto n = ::send(fd_, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string Client::readAll(int seconds) {
  std::string text;
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    // The wait restarts after each chunk, so a server that keeps trickling data keeps this loop
    // going past `seconds`.
    if (::poll(&p, 1, seconds * 1000) <= 0) return text;
    char buf[65536];
    const auto n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) return text;
    text.append(buf, static_cast<std::size_t>(n));
  }
}

bool Client::closedByServer() {
  char byte;
  const auto n = ::recv(fd_, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
  // Peeks without consuming: 0 is an orderly close, and an error other than would-block is a
  // reset; pending data or an empty queue means the connection is still open.
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

}  // namespace pf::server::test
