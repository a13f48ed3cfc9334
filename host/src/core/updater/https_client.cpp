/*
 * Fetches from the update server over libcurl, either as a whole small response in memory
 * (httpsGet) or as a body streamed to a file (httpsDownload). Both build their handle through
 * newHandle, which applies the HTTPS-only, redirect, certificate, stall and size rules from
 * HttpsOptions. Each then installs a write callback with a state struct on the caller's stack,
 * which the callback fills during curl_easy_perform. After the transfer, the flags the callbacks
 * set are read before the curl code, because a callback that stops the transfer makes curl report
 * a generic write error; the failure helpers turn each cause into the French message the page
 * shows.
 */
#include "https_client.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "app_info.h"
#include "release.h"

namespace pawnforge {

namespace {

// Lets unique_ptr free a handle with curl_easy_cleanup, so every early return releases it.
struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using Curl = std::unique_ptr<CURL, CurlDeleter>;

// Closes the download file on early returns; the success path releases it first so that the result
// of its fclose can be checked.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// errorText must point at CURL_ERROR_SIZE bytes that outlive the handle; both callers pass a stack
// buffer declared before the handle. Returns an empty handle when curl_easy_init fails.
Curl newHandle(const std::string& url, const HttpsOptions& options, char* errorText) {
  static std::once_flag once;
  // curl_global_init runs once per process, before any handle, even when two threads make their
  // first request at the same moment.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  Curl curl(curl_easy_init());
  if (!curl) return curl;
  CURL* c = curl.get();
  static const std::string agent =
      std::string(kProductName) + "/" + kVersion + " (" + kPlatformKey + ")";
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  // Keeps libcurl from using signals for its timeouts, which matters because requests run on
  // threads of their own.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, agent.c_str());
  // Both the first address and every redirect target are limited to https, so a redirect to plain
  // http fails with CURLE_UNSUPPORTED_PROTOCOL.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  // The stall limit doubles as the connect timeout: with the default of 30 s, that is 30000 ms.
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(std::chrono::milliseconds(options.stallLimit).count()));
  // Aborts when fewer than 1 byte per second arrives for stallLimit seconds in a row, so a
  // connection that goes quiet fails after 30 s by default instead of hanging.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.stallLimit.count()));
  // A zero total limit leaves the whole transfer unbounded; only the stall rule then applies.
  if (options.totalLimit.count() > 0)
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalLimit.count()));
  // Lets curl refuse a response whose announced length is too big before its body arrives; the
  // write callbacks also count bytes, for servers that give no length.
  if (options.maxBytes > 0)
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
  if (options.caFile) curl_easy_setopt(c, CURLOPT_CAINFO, options.caFile->c_str());
  return curl;
}

Failure transferFailure(CURLcode code, const char* errorText) {
  // Prefers curl's own detail from the error buffer; when the buffer stayed empty, uses the
  // generic text for the code.
  const std::string detail = *errorText ? errorText : curl_easy_strerror(code);
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return fail("Délai dépassé : le serveur de mises à jour ne répond pas (" + detail + ")");
    case CURLE_UNSUPPORTED_PROTOCOL:
      return fail("Adresse refusée : seules les adresses HTTPS sont suivies (" + detail + ")");
    case CURLE_TOO_MANY_REDIRECTS:
      return fail("Trop de redirections (" + detail + ")");
    case CURLE_PARTIAL_FILE:
      return fail("Téléchargement incomplet : la connexion a été coupée avant la fin (" + detail +
                  ")");
    case CURLE_FILESIZE_EXCEEDED:
      // No detail here: httpsGet reaches this case with an empty buffer when its own byte count
      // stops the body.
      return fail("Réponse trop longue du serveur de mises à jour");
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
      return fail("Serveur de mises à jour injoignable (" + detail + ")");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
      return fail("Connexion sécurisée impossible (" + detail + ")");
    default:
      return fail("Échec de la requête au serveur de mises à jour (" + detail + ")");
  }
}

Failure refusedScheme(const std::string& url) {
  return fail("Adresse refusée : HTTPS obligatoire (" + url + ")");
}

// Shared between httpsGet and appendBody during one perform; a maxBytes of 0 means any size.
struct BodyState {
  std::string* body;
  std::size_t maxBytes;
  bool tooLong = false;
};

// Returning fewer bytes than given stops the transfer. Example: with maxBytes 1048576, 1048000
// bytes so far and a block of 1000, the total of 1049000 is over, so tooLong is set and 0 is
// returned.
size_t appendBody(char* data, size_t size, size_t count, void* userData) {
  auto& state = *static_cast<BodyState*>(userData);
  if (state.maxBytes > 0 && state.body->size() + size * count > state.maxBytes) {
    state.tooLong = true;
    return 0;
  }
  state.body->append(data, size * count);
  return size * count;
}

// Shared between httpsDownload and writeFile for one transfer; started makes the started event
// fire at most once, and badStatus keeps the status that stopped the transfer.
struct DownloadState {
  CURL* curl;
  std::FILE* file;
  const DownloadEvents* events;
  std::uint64_t maxBytes;  // 0: any size
  bool started = false;
  bool tooLong = false;
  long badStatus = 0;
  std::uint64_t written = 0;

  void start() {
    if (started) return;
    started = true;
    curl_off_t length = -1;
    // curl gives -1 when the server sent no length, and that becomes nullopt.
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (events->started)
      events->started(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length))
                                  : std::nullopt);
  }
};

size_t writeFile(char* data, size_t size, size_t count, void* userData) {
  auto& state = *static_cast<DownloadState*>(userData);
  long status = 0;
  // The status is checked on every block, so the body of an error answer is never written to the
  // file.
  curl_easy_getinfo(state.curl, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) {
    state.badStatus = status;
    return 0;  // stops the transfer
  }
  state.start();
  const size_t bytes = size * count;
  // A server that sends more than it may (or gives no length) is cut off here, not by the disk.
  if (state.maxBytes > 0 && state.written + bytes > state.maxBytes) {
    state.tooLong = true;
    return 0;
  }
  // A short write stops the transfer; httpsDownload then reads errno for the message.
  if (std::fwrite(data, 1, bytes, state.file) != bytes) return 0;
  state.written += bytes;
  if (state.events->received) state.events->received(bytes);
  return bytes;
}

Failure tooLong(std::uint64_t maxBytes) {
  return fail("Téléchargement arrêté : le fichier dépasse la taille attendue (" +
              std::to_string(maxBytes) + " octets)");
}

Failure statusFailure(long status) {
  return fail("Réponse inattendue du serveur de mises à jour : HTTP " + std::to_string(status));
}

}  // namespace

// Returns any status as it is; only transport failures and an over-long body fail.
Result<HttpsResponse> httpsGet(const std::string& url, const HttpsOptions& options) {
  if (!isHttpsUrl(url)) return refusedScheme(url);
  char errorText[CURL_ERROR_SIZE] = "";
  Curl curl = newHandle(url, options, errorText);
  if (!curl) return fail("Initialisation de libcurl impossible");
  HttpsResponse response;
  BodyState state{&response.body, options.maxBytes};
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, appendBody);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &state);
  const CURLcode code = curl_easy_perform(curl.get());
  // Checked before code: the refusal in appendBody makes curl return a write error, which would
  // otherwise be reported as a generic request failure.
  if (state.tooLong) return transferFailure(CURLE_FILESIZE_EXCEEDED, "");
  if (code != CURLE_OK) return transferFailure(code, errorText);
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &response.status);
  return response;
}

Result<std::uint64_t> httpsDownload(const std::string& url, const std::filesystem::path& file,
                                    const HttpsOptions& options, const DownloadEvents& events) {
  if (!isHttpsUrl(url)) return refusedScheme(url);
  // The file is opened, and truncated, before the request, so a folder that cannot be written
  // fails without any network traffic.
  std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.c_str(), "wb"));
  if (!out)
    return fail("Écriture impossible de " + file.string() + " : " + systemFailure(errno).text);
  char errorText[CURL_ERROR_SIZE] = "";
  Curl curl = newHandle(url, options, errorText);
  if (!curl) return fail("Initialisation de libcurl impossible");
  DownloadState state{curl.get(), out.get(), &events, options.maxBytes};
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, writeFile);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &state);
  const CURLcode code = curl_easy_perform(curl.get());
  // Order matters: the refusals in writeFile surface from curl as CURLE_WRITE_ERROR, so its flags
  // are read first, and only a write error left over after them means the disk failed.
  if (state.badStatus) return statusFailure(state.badStatus);
  // Covers both the byte count kept in writeFile and curl's own refusal of an announced length
  // above CURLOPT_MAXFILESIZE_LARGE.
  if (state.tooLong || code == CURLE_FILESIZE_EXCEEDED) return tooLong(options.maxBytes);
  if (code == CURLE_WRITE_ERROR)
    return fail("Écriture impossible de " + file.string() + " : " + systemFailure(errno).text);
  if (code != CURLE_OK) return transferFailure(code, errorText);
  // Needed for a body of zero bytes, where writeFile never ran to check the status; for example, a
  // 204 with no body fails here.
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) return statusFailure(status);
  state.start();  // an empty body still starts and ends
  // release hands the FILE to fclose here so that FileCloser does not close it a second time, and
  // a failed final flush or close, such as on a full disk, is still reported.
  if (std::fflush(out.get()) != 0 || std::fclose(out.release()) != 0)
    return fail("Écriture impossible de " + file.string() + " : " + systemFailure(errno).text);
  return state.written;
}

}  // namespace pawnforge
