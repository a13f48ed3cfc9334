#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "result.h"

namespace pawnforge {

// minisign's Ed25519 keys and signatures, checked with libsodium.
struct PublicKey {
  std::array<std::uint8_t, 8> keyId;
  std::array<std::uint8_t, 32> key;
};

struct Signature {
  bool prehashed;  // "ED": signs the BLAKE2b-512 of the file; legacy "Ed": the file itself
  std::array<std::uint8_t, 8> keyId;
  std::array<std::uint8_t, 64> fileSignature;
  std::string trustedComment;
  std::array<std::uint8_t, 64> commentSignature;  // over fileSignature + trustedComment
};

// The Base64 of a whole minisign public-key file (152 characters: comment line and key line),
// or the key line alone as minisign prints it.
Result<PublicKey> parsePublicKey(std::string_view base64);

// The text of a minisign signature file (four lines).
Result<Signature> parseSignature(std::string_view text);

// The Base64 of a signature file, as a release description carries it; the plain file text is
// taken as well.
Result<Signature> decodeSignature(std::string_view text);

// The trusted comment was signed with `key`: its fields can be believed before the file itself
// is at hand.
Result<Done> verifyComment(const Signature& signature, const PublicKey& key);

// The file matches `signature` and both it and its trusted comment were signed with `key`. Both
// forms read the file in blocks.
Result<Done> verifyFile(const std::filesystem::path& file, const Signature& signature,
                        const PublicKey& key);

// The "version:" field of a trusted comment ("timestamp:…\tfile:…\tversion:0.6.0"); nothing when
// absent, empty or given twice.
std::optional<std::string> signedVersion(std::string_view trustedComment);

// The "size:" field (bytes of the signed file): nothing when the comment has none; refused when
// it is there but not a positive decimal number, or given twice.
Result<std::optional<std::uint64_t>> signedSize(std::string_view trustedComment);

inline constexpr const char* kBadPublicKey = "Clé publique de mise à jour invalide";
inline constexpr const char* kBadSignature = "Signature de la mise à jour illisible";
inline constexpr const char* kOtherKey =
    "Signature refusée : faite avec une autre clé que celle du projet";
inline constexpr const char* kFileMismatch =
    "Signature refusée : le fichier téléchargé ne correspond pas à sa signature";
inline constexpr const char* kCommentMismatch =
    "Signature refusée : le commentaire de confiance a été modifié";
inline constexpr const char* kBadSignedSize = "Signature refusée : taille signée illisible";

}  // namespace pawnforge
