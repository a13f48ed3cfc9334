/*
 * Tells API paths from others and builds the open CORS headers and the preflight reply, which
 * browsers may cache for 600 seconds.
 */
#include "net/cors.h"

namespace pf::server {

bool isApiPath(std::string_view path) {
  // Matches "/api" and anything under "/api/", but not "/apix".
  return path == "/api" || path.substr(0, 5) == "/api/";
}

void addCorsHeaders(Response& res) {
  res.set(http::field::access_control_allow_origin, "*");
}

Response preflightResponse(const Request& req) {
  Response res{http::status::no_content, req.version()};
  addCorsHeaders(res);
  res.set(http::field::access_control_allow_methods, "GET, POST, OPTIONS");
  res.set(http::field::access_control_allow_headers, "Content-Type, X-PF-Client, X-PF-Version");
  res.set(http::field::access_control_max_age, "600");
  return res;
}

}  // namespace pf::server
