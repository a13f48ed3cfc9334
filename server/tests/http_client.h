// A minimal HTTP/1.1 client over loopback for the endpoint tests: raw requests (so malformed
// ones can be sent too), one connection per request.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace pf::server::test {

struct HttpReply {
  int status = 0;                              // 0 when no reply came
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  std::string header(const std::string& lowerName) const;
};

// Sends the bytes as they are and reads the reply until the server closes.
HttpReply sendRaw(unsigned short port, std::string_view request);

HttpReply get(unsigned short port, std::string_view target);
HttpReply post(unsigned short port, std::string_view target, std::string_view body);

// A connected socket that sends a request and can be closed without reading the reply.
class OpenRequest {
 public:
  OpenRequest(unsigned short port, std::string_view request);
  ~OpenRequest();
  void close();

 private:
  int fd_ = -1;
};

std::string postRequest(std::string_view target, std::string_view body);

}  // namespace pf::server::test
