// Outbound HTTP with libcurl, blocking: run it on a TaskPool, never on the I/O thread. Every
// request has a time limit and a size limit; redirects are not followed, so the address asked
// is the only one reached.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

namespace pf::server {

struct FetchRequest {
  std::string url;
  std::string body;                  // sent as a POST when not empty
  std::vector<std::string> headers;  // "Name: value"
  std::string userAgent;
  std::chrono::milliseconds timeout{15000};  // whole exchange, connection included
  std::size_t maxBytes = 32 * 1024 * 1024;
  const std::atomic<bool>* abort = nullptr;  // set it to end a transfer early
};

struct FetchResult {
  // Truncated: the connection ended before the announced length.
  enum class Kind { Reply, Timeout, Network, TooLarge, Aborted, Truncated };
  Kind kind = Kind::Network;
  long status = 0;    // with Reply
  std::string body;   // with Reply
  std::string error;  // libcurl's own text otherwise, for the log
  bool ok() const { return kind == Kind::Reply && status >= 200 && status <= 299; }
};

FetchResult httpFetch(const FetchRequest& request);

// "http://" or "https://" followed by something; the address options must look like this.
bool isHttpUrl(const std::string& url);
// The address without its trailing "/" characters.
std::string trimTrailingSlashes(std::string url);

}  // namespace pf::server
