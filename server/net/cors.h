// Cross-origin rules for the API: any origin may call it (the desktop app from its own scheme,
// web pages from wherever they are served), without cookies or credentials.
#pragma once

#include <string_view>

#include "net/http_types.h"

namespace pf::server {

bool isApiPath(std::string_view path);
// Headers every API reply carries.
void addCorsHeaders(Response& res);
// The reply to an OPTIONS preflight on an API path.
Response preflightResponse(const Request& req);

}  // namespace pf::server
