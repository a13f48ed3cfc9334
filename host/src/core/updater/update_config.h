#pragma once

namespace pawnforge {

// Fixed when the program is built (CMake settings PAWNFORGE_UPDATE_ENDPOINT and
// PAWNFORGE_UPDATE_PUBKEY): where releases are announced and the key they must be signed with.
const char* updateEndpoint();
const char* updatePublicKey();
// A certificate file trusted besides the system's, or nullptr: the program as shipped has none.
const char* updateExtraTrust();

}  // namespace pawnforge
