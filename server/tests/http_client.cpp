/*
 * Talks HTTP/1.1 to a loopback port over a plain TCP socket. Each request opens its own
 * connection, writes the bytes as given and reads until the peer closes. It then splits what
 * arrived into status, headers and body. get and post build the request text with Connection:
 * close, so the server ends the stream, which is what lets sendRaw read to end of file.
 * OpenRequest instead keeps the socket after writing, never reads, and closes it on close() or
 * destruction.
 */
#include "http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <stdexcept>

namespace pf::server::test {

namespace {

// Connects only to 127.0.0.1. On a failed connect the descriptor is closed before the exception,
// so nothing is left open.
int connectTo(unsigned short port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    throw std::runtime_error("connect failed");
  }
  return fd;
}

// send may take fewer bytes than offered, so the sent prefix is dropped and the rest retried.
// MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE, and any error or zero
// simply stops writing.
void writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const auto n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Without at least 12 bytes and the blank line that ends the head, the reply keeps status 0. The
// status is the three characters at offset 9, so "HTTP/1.1 404 Not Found" gives 404.
HttpReply parse(const std::string& raw) {
  HttpReply reply;
  const auto headEnd = raw.find("\r\n\r\n");
  if (raw.size() < 12 || headEnd == std::string::npos) return reply;
  reply.status = std::stoi(raw.substr(9, 3));
  // Header lines start after the status line. Each is split at its first colon, the name
  // lowercased and leading spaces trimmed from the value. A repeated name keeps the last value,
  // and lines without a colon are skipped.
  std::size_t pos = raw.find("\r\n") + 2;
  while (pos < headEnd) {
    const auto end = raw.find("\r\n", pos);
    const auto line = raw.substr(pos, end - pos);
    const auto colon = line.find(':');
    if (colon != std::string::npos) {
      auto value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(' '));
      reply.headers[lower(line.substr(0, colon))] = value;
    }
    pos = end + 2;
  }
  // The body is everything after the blank line, taken as is, with no Content-Length or chunk
  // decoding.
  reply.body = raw.substr(headEnd + 4);
  return reply;
}

}  // namespace

std::string HttpReply::header(const std::string& lowerName) const {
  const auto it = headers.find(lowerName);
  return it == headers.end() ? std::string() : it->second;
}

HttpReply sendRaw(unsigned short port, std::string_view request) {
  const int fd = connectTo(port);
  writeAll(fd, request);
  std::string raw;
  char buf[65536];
  // Reads in 64 KB chunks until recv returns 0 (peer closed) or an error.
  for (;;) {
    const auto n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    raw.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return parse(raw);
}

HttpReply get(unsigned short port, std::string_view target) {
  return sendRaw(port, "GET " + std::string(target) +
                           " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
}

// Content-Length is the byte count of body, so a body of "{}" sends 2.
std::string postRequest(std::string_view target, std::string_view body) {
  return "POST " + std::string(target) +
         " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n"
         "Content-Type: application/json\r\nX-PF-Client: 0123456789abcdef01234567\r\n"
         "X-PF-Version: 0.5.1\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

HttpReply post(unsigned short port, std::string_view target, std::string_view body) {
  return sendRaw(port, postRequest(target, body));
}

OpenRequest::OpenRequest(unsigned short port, std::string_view request) : fd_(connectTo(port)) {
  writeAll(fd_, request);
}

OpenRequest::~OpenRequest() {
  close();
}

// Setting fd_ to -1 makes a second call, such as the destructor after an explicit close, do
// nothing.
void OpenRequest::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace pf::server::test
