/*
 * Returns the build-time endpoint and key; no extra trusted certificate is configured.
 */
#include "update_config.h"

namespace pawnforge {

const char* updateEndpoint() {
  return PAWNFORGE_UPDATE_ENDPOINT;
}
const char* updatePublicKey() {
  return PAWNFORGE_UPDATE_PUBKEY;
}
const char* updateExtraTrust() {
  return nullptr;
}

}  // namespace pawnforge
