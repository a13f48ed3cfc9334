/*
 * Performs one blocking HTTP exchange with a libcurl easy handle and sorts its outcome into a
 * FetchResult kind. httpFetch initialises libcurl's global state once per process and builds a
 * Transfer. The write callback and the progress callback share that Transfer through their user
 * pointers. After the options are set, curl_easy_perform runs and its CURLcode is mapped to a
 * kind. The body grows in Transfer until the cap would be passed, and the abort flag is read from
 * the progress callback. Two small helpers check and tidy address text.
 */
#include "net/http_fetch.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace pf::server {

namespace {

// State that onData and onProgress share for one transfer; it lives on httpFetch's stack, so it
// outlasts curl_easy_perform.
struct Transfer {
  std::string body;
  std::size_t maxBytes = 0;
  bool tooLarge = false;
  const std::atomic<bool>* abort = nullptr;
};

// libcurl write callback. Returning fewer bytes than were given makes libcurl fail the transfer
// with a write error, and tooLarge then turns that error into TooLarge. Example: with maxBytes 100
// and 90 bytes held, a 20-byte chunk makes 110 > 100, so none of it is kept.
std::size_t onData(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (t.body.size() + n > t.maxBytes) {
    t.tooLarge = true;
    return 0;  // ends the transfer
  }
  t.body.append(data, n);
  return n;
}

// Progress callback, which libcurl calls repeatedly during the transfer. A nonzero return aborts
// it with CURLE_ABORTED_BY_CALLBACK. With no abort flag set in the request, it never stops a
// transfer.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto& t = *static_cast<Transfer*>(user);
  return t.abort && t.abort->load() ? 1 : 0;
}

void globalInit() {
  static std::once_flag once;
  // call_once runs curl_global_init a single time, even when several threads fetch at the same
  // moment.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

FetchResult httpFetch(const FetchRequest& request) {
  globalInit();
  FetchResult result;
  // The handle is released with curl_easy_cleanup on every return path.
  std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) {
    result.error = "curl_easy_init failed";
    return result;
  }
  Transfer transfer;
  transfer.maxBytes = request.maxBytes;
  transfer.abort = request.abort;

  curl_slist* headers = nullptr;
  // libcurl copies each "Name: value" string into the list. The list has to stay alive until
  // perform ends, which is why it is owned by the variable declared next.
  for (const auto& h : request.headers) headers = curl_slist_append(headers, h.c_str());
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> headerList(headers, curl_slist_free_all);

  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  // Only http and https are allowed, so a URL with any other scheme fails before any connection is
  // made.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for its timeouts, as a caller running on several threads
  // needs.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // The same limit bounds the connection phase and the whole exchange.
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeout.count()));
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");  // whatever libcurl can decode
  curl_easy_setopt(c, CURLOPT_USERAGENT, request.userAgent.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headerList.get());
  // A reply announced larger than the cap is refused before its body comes.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onData);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  // libcurl only calls the progress callback when NOPROGRESS is off; without this line the abort
  // flag would never be read.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
  if (!request.body.empty()) {
    // libcurl does not copy POSTFIELDS; the data stays valid because request.body outlives the
    // perform call.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }

  const CURLcode code = curl_easy_perform(c);
  // Any completed exchange is a Reply, whatever its status code; ok() is what separates 2xx
  // replies from the rest.
  if (code == CURLE_OK) {
    result.kind = FetchResult::Kind::Reply;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
    result.body = std::move(transfer.body);
    return result;
  }
  result.error = curl_easy_strerror(code);
  // tooLarge is tested first because onData's refusal surfaces as a write error, not as a size
  // code.
  if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
    result.kind = FetchResult::Kind::TooLarge;
  else if (code == CURLE_ABORTED_BY_CALLBACK)
    result.kind = FetchResult::Kind::Aborted;
  else if (code == CURLE_OPERATION_TIMEDOUT)
    result.kind = FetchResult::Kind::Timeout;
  else if (code == CURLE_PARTIAL_FILE)
    result.kind = FetchResult::Kind::Truncated;
  else
    result.kind = FetchResult::Kind::Network;
  return result;
}

bool isHttpUrl(const std::string& url) {
  for (const std::string_view scheme : {"http://", "https://"})
    if (url.size() > scheme.size() && url.compare(0, scheme.size(), scheme) == 0) return true;
  return false;
}

std::string trimTrailingSlashes(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

}  // namespace pf::server
