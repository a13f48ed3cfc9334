/*
 * Starts redis-server and nginx as child processes on loopback ports picked at run time, each with
 * its own temporary directory that its destructor removes. Child wraps fork and exec, sends output
 * to a log file or /dev/null, and kills and reaps the process when it is stopped, reassigned or
 * destroyed. RedisProcess and NginxProcess each hold one Child and call waitForPort, so their
 * constructors return only once the server accepts connections.
 */
#include "loopback_parts.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace pf::server::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// mkdtemp replaces the trailing XXXXXX in place, so the pattern now names the created directory
// and is returned as the path.
fs::path tempDir(const std::string& stem) {
  std::string pattern = (fs::temp_directory_path() / (stem + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  return pattern;
}

// A single connect attempt; the socket is closed whether it succeeded or not.
bool accepts(unsigned short port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

// Binding with sin_port left at 0 makes the kernel choose an unused port, read back by
// getsockname. The socket is closed before returning, so the port is only known free at that
// moment.
unsigned short freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("no free port");
  ::close(fd);
  return ntohs(addr.sin_port);
}

// Polls every 20 ms. The deadline is checked only after a failed attempt, so at least one attempt
// is always made.
void waitForPort(unsigned short port, const std::string& what, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!accepts(port)) {
    if (std::chrono::steady_clock::now() > deadline)
      throw std::runtime_error(what + " n'écoute pas sur le port " + std::to_string(port));
    std::this_thread::sleep_for(20ms);
  }
}

// The arguments are copied because execv wants non-const char*. argv[0] must be a full path, since
// execv does not search PATH.
Child::Child(const std::vector<std::string>& args, const fs::path& log) {
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The log is opened in the parent and duplicated onto stdout and stderr in the child. The copies
  // made by dup2 lack O_CLOEXEC and survive exec, while the original closes.
  const int out = log.empty()
                      ? ::open("/dev/null", O_WRONLY | O_CLOEXEC)
                      : ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  // If execv returns, the child leaves through _exit(127), so no parent destructors or exit
  // handlers run in the forked copy.
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out);
  if (pid_ < 0) throw std::runtime_error("fork");
}

// Any process this object already holds is killed and reaped first. The source's pid is then set
// to -1 so its destructor does nothing.
Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    stop(SIGKILL);
    pid_ = other.pid_;
    other.pid_ = -1;
  }
  return *this;
}

Child::~Child() {
  stop(SIGKILL);
}

// A pid of 0 or below covers a default object, an already stopped one and a failed fork. waitpid
// reaps the child so no zombie remains.
void Child::stop(int signal) {
  if (pid_ <= 0) return;
  ::kill(pid_, signal);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

// dir_ and port_ are declared before child_, so both are set before start() uses them.
RedisProcess::RedisProcess() : dir_(tempDir("pf-redis")), port_(freePort()) {
  start();
}

RedisProcess::~RedisProcess() {
  child_.stop(SIGKILL);
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

// Assigning a new Child kills any previous one first. "--save" with an empty value and
// "--appendonly no" turn off persistence, so a restart on the same port_ begins empty.
void RedisProcess::start() {
  child_ = Child({"/usr/bin/redis-server", "--port", std::to_string(port_), "--bind", "127.0.0.1",
                  "--save", "", "--appendonly", "no", "--dir", dir_.string(), "--daemonize", "no"},
                 dir_ / "redis.log");
  waitForPort(port_, "redis-server");
}

void RedisProcess::kill() {
  child_.stop(SIGKILL);
}

// Each call opens and frees its own connection. Integers become decimal text, and strings and
// status replies their bytes. Array elements are joined by single spaces, with elements that are
// neither integer nor string shown as empty, so a list reply of "a","b" gives "a b". Any other
// reply type, or no reply, gives an empty string.
std::string RedisProcess::query(const std::vector<std::string>& args) const {
  redisContext* c = redisConnect("127.0.0.1", port_);
  if (!c || c->err) {
    if (c) redisFree(c);
    throw std::runtime_error("redis-server injoignable");
  }
  std::vector<const char*> argv;
  std::vector<size_t> lens;
  for (const auto& a : args) {
    argv.push_back(a.data());
    lens.push_back(a.size());
  }
  auto* r = static_cast<redisReply*>(redisCommandArgv(
      c, static_cast<int>(argv.size()), const_cast<const char**>(argv.data()), lens.data()));
  std::string out;
  if (r) {
    if (r->type == REDIS_REPLY_INTEGER) out = std::to_string(r->integer);
    if (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS) out.assign(r->str, r->len);
    if (r->type == REDIS_REPLY_ARRAY)
      for (size_t i = 0; i < r->elements; ++i) {
        const auto* e = r->element[i];
        out += (i ? " " : "") + (e->type == REDIS_REPLY_INTEGER
                                     ? std::to_string(e->integer)
                                     : std::string(e->str ? e->str : "", e->str ? e->len : 0));
      }
    freeReplyObject(r);
  }
  redisFree(c);
  return out;
}

// The config points the pid file, logs and every temp path into dir_. Each upstream port gets a
// server line with max_fails=0, so a failing upstream is not marked unavailable. The routes come
// from the file included from PF_DEPLOY_DIR.
NginxProcess::NginxProcess(const std::vector<unsigned short>& upstreams)
    : dir_(tempDir("pf-nginx")), port_(freePort()) {
  fs::create_directories(dir_ / "tmp");
  std::ofstream conf(dir_ / "nginx.conf");
  const std::string d = dir_.string();
  conf << "worker_processes 1;\npid " << d << "/nginx.pid;\nerror_log " << d
       << "/error.log warn;\ndaemon off;\nevents { worker_connections 1024; }\nhttp {\n"
       << "  access_log off;\n";
  for (const char* kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
    conf << "  " << kind << "_temp_path " << d << "/tmp/" << kind << ";\n";
  conf << "  upstream pawnforge {\n";
  for (const auto p : upstreams) conf << "    server 127.0.0.1:" << p << " max_fails=0;\n";
  conf << "  }\n  server {\n    listen 127.0.0.1:" << port_ << ";\n    include " << PF_DEPLOY_DIR
       << "/pawnforge-locations.conf;\n  }\n}\n";
  // The stream is closed, and so flushed, before nginx starts, so nginx reads the whole file.
  conf.close();
  child_ = Child({"/usr/sbin/nginx", "-p", d, "-e", d + "/error.log", "-c", d + "/nginx.conf"},
                 dir_ / "nginx.out");
  waitForPort(port_, "nginx");
}

// nginx gets SIGTERM and is reaped before the directory holding its config and logs is removed.
// Removal errors are ignored.
NginxProcess::~NginxProcess() {
  child_.stop(SIGTERM);
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

}  // namespace pf::server::test
