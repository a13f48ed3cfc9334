#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace pf::server::test {

namespace {

// Header names are stored lower-cased so lookups through FakeRequest::header do not depend on how
// the client spelled them.
std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Statuses outside this list still go out with their number and a generic phrase.
const char* reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 404:
      return "Not Found";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

// MSG_NOSIGNAL keeps a client that already left from raising SIGPIPE; on any error the rest of the
// data is dropped silently.
void sendAll(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    const auto n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

// Reads one request; false when the client left or sent something unreadable.
bool readRequest(int fd, FakeRequest& req) {
  std::string raw;
  char buf[8192];
  std::size_t headEnd = std::string::npos;
  while ((headEnd = raw.find("\r\n\r\n")) == std::string::npos) {
    const auto n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    raw.append(buf, static_cast<std::size_t>(n));
  }
  const auto firstLine = raw.substr(0, raw.find("\r\n"));
  const auto sp1 = firstLine.find(' ');
  const auto sp2 = firstLine.find(' ', sp1 + 1);
  if (sp1 == std::string::npos || sp2 == std::string::npos) return false;
  req.method = firstLine.substr(0, sp1);
  req.target = firstLine.substr(sp1 + 1, sp2 - sp1 - 1);
  // Starts after the request line and its CRLF.
  std::size_t pos = firstLine.size() + 2;
  while (pos < headEnd) {
    const auto end = raw.find("\r\n", pos);
    const auto line = raw.substr(pos, end - pos);
    const auto colon = line.find(':');
    if (colon != std::string::npos) {
      auto value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(' '));
      req.headers[lower(line.substr(0, colon))] = value;
    }
    pos = end + 2;
  }
  std::size_t length = 0;
  if (const auto it = req.headers.find("content-length"); it != req.headers.end())
    length = std::stoul(it->second);
  // Bytes received past the blank line already belong to the body.
  req.body = raw.substr(headEnd + 4);
  while (req.body.size() < length) {
    const auto n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    req.body.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::string FakeRequest::header(const std::string& lowerName) const {
  const auto it = headers.find(lowerName);
  return it == headers.end() ? std::string() : it->second;
}

LoopbackServer::LoopbackServer(Handler handler, unsigned short port)
    : handler_(std::move(handler)) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listenFd_, 64) != 0) {
    ::close(listenFd_);
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
  }
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  acceptThread_ = std::thread([this] { acceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
  stop();
}

std::string LoopbackServer::base() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

void LoopbackServer::stop() {
  {
    // A second call returns here, so stop can run both from a test and from the destructor.
    std::lock_guard lock(mutex_);  // so no waiter misses the wake-up
    if (stopping_) return;
    stopping_ = true;
  }
  // Wakes serve threads that wait in waitStop for a delay or a hang, so they skip or cut their
  // reply.
  stopped_.notify_all();
  // The accept thread is joined before threads_ is taken. After this, no new serve thread can be
  // added that the join loop below would miss.
  if (acceptThread_.joinable()) acceptThread_.join();
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    // Shutting a socket makes a serve thread blocked in recv return, so the joins below finish.
    for (const int fd : clients_) ::shutdown(fd, SHUT_RDWR);
    threads.swap(threads_);
  }
  stopped_.notify_all();
  for (auto& t : threads) t.join();
  ::close(listenFd_);
}

bool LoopbackServer::waitStop(std::chrono::milliseconds d) {
  std::unique_lock lock(mutex_);
  // wait_for returns the predicate's value: true means the server is stopping, and false means the
  // whole duration passed.
  return stopped_.wait_for(lock, d, [this] { return stopping_.load(); });
}

void LoopbackServer::acceptLoop() {
  while (!stopping_) {
    pollfd p{listenFd_, POLLIN, 0};
    // The 50 ms timeout bounds how long stop waits for this loop to see stopping_.
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    // Checked under the mutex that stop takes, so a connection accepted just as stop begins is
    // closed instead of getting a thread that stop would never join.
    if (stopping_) {
      ::close(fd);
      break;
    }
    clients_.push_back(fd);
    threads_.emplace_back([this, fd] { serve(fd); });
  }
}

void LoopbackServer::serve(int fd) {
  FakeRequest req;
  if (readRequest(fd, req)) {
    const FakeResponse res = handler_(req);
    // A hanging reply waits up to an hour or until stop and is never written. A delayed one is
    // written only if the delay ran out before stop.
    bool answer = !res.hang;
    if (res.hang)
      waitStop(std::chrono::hours(1));
    else if (res.delay.count() > 0)
      answer = !waitStop(res.delay);
    if (answer) {
      std::string out = "HTTP/1.1 " + std::to_string(res.status) + " " + reason(res.status) +
                        "\r\nContent-Type: " + res.contentType +
                        "\r\nContent-Length: " + std::to_string(res.body.size()) +
                        "\r\nConnection: close\r\n\r\n";
      // Content-Length still announces the full body while only cutAt bytes are sent; min keeps
      // the cut inside the body.
      if (res.cutAt) {
        out.append(res.body, 0, std::min(*res.cutAt, res.body.size()));
        sendAll(fd, out);
        if (res.hangAfterCut) waitStop(std::chrono::hours(1));
      } else {
        sendAll(fd, out + res.body);
      }
    }
  }
  // The descriptor leaves clients_ under the lock before it is closed, so stop never shuts down a
  // number the system may already have reused.
  std::lock_guard lock(mutex_);
  clients_.erase(std::remove(clients_.begin(), clients_.end(), fd), clients_.end());
  ::close(fd);
}

}  // namespace pf::server::test
