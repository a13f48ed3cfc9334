// The update settings of the program the end-to-end test installs: read from its environment so
// that the test can point it at its own loopback server, certificate and signing key. This build
// is never installed or shipped.
#include <cstdlib>

#include "update_config.h"

namespace pawnforge {

namespace {

const char* setting(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

const char* updateEndpoint() {
  return setting("PAWNFORGE_E2E_UPDATE_ENDPOINT");
}
const char* updatePublicKey() {
  return setting("PAWNFORGE_E2E_UPDATE_PUBKEY");
}
const char* updateExtraTrust() {
  return std::getenv("PAWNFORGE_E2E_UPDATE_CAFILE");
}

}  // namespace pawnforge
