/*
 * Reads minisign public keys and signatures and checks release files against them with libsodium.
 * Keys and signatures arrive as Base64 or as the text of their files; fromBase64, lines and
 * trimEnd split them into the fixed-size fields of PublicKey and Signature. verifyComment checks
 * only the signed trusted comment, so that its fields (signedVersion, signedSize) can be used
 * before a download. verifyFile reads the file in 64 KiB blocks, checks its signature and then the
 * comment. sodium_init runs on the first check, through sodiumReady.
 */
#include "minisign.h"

#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <vector>

#include "ed25519_stream.h"

namespace pawnforge {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

// sodium_init runs once, when the static is initialized; later calls return the stored outcome.
bool sodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::optional<std::vector<std::uint8_t>> fromBase64(std::string_view text) {
  // Leaves room for the largest possible decode plus slack: 4 characters give a 6-byte buffer, and
  // resize then trims it to the real length.
  std::vector<std::uint8_t> bytes(text.size() * 3 / 4 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // The end check rejects text that has anything left after the Base64, since decoding stops at
  // the first character it cannot read.
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                        &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  bytes.resize(length);
  return bytes;
}

std::string_view trimEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
    line.remove_suffix(1);
  return line;
}

// Splits on '\n'; a final empty line (text ending in a newline) is dropped.
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    // find gives npos on the last line, and that is clamped to the text's size. Example:
    // "a\n\nb\n" gives "a", "" and "b".
    const std::size_t end = std::min(text.find('\n'), text.size());
    out.push_back(text.substr(0, end));
    // Steps past the newline, or to the end when on the last line.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return out;
}

template <std::size_t N>
void copyInto(std::array<std::uint8_t, N>& out, const std::uint8_t* from) {
  std::copy(from, from + N, out.begin());
}

// A key line decodes to 42 bytes: the two letters "Ed", 8 bytes of key id at offset 2 and the
// 32-byte key at offset 10.
Result<PublicKey> keyFromLine(std::string_view line) {
  auto bytes = fromBase64(trimEnd(line));
  if (!bytes || bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd')
    return fail(kBadPublicKey);
  PublicKey key{};
  copyInto(key.keyId, bytes->data() + 2);
  copyInto(key.key, bytes->data() + 10);
  return key;
}

// Feeds the file to `consume` in blocks: a release is never held in memory whole.
template <typename Consume>
Result<Done> readInBlocks(const std::filesystem::path& file, Consume consume) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("Lecture impossible du fichier téléchargé : " + file.string());
  std::vector<char> buffer(1 << 16);
  // The last read returns fewer bytes and sets eof; gcount passes that count, which may be zero.
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    consume(reinterpret_cast<const std::uint8_t*>(buffer.data()),
            static_cast<std::size_t>(in.gcount()));
  }
  // Reaching the end of the file sets fail as well, so only bad marks a real read error.
  if (in.bad()) return fail("Lecture impossible du fichier téléchargé : " + file.string());
  return Done{};
}

Result<std::array<std::uint8_t, 64>> blake2b512(const std::filesystem::path& file) {
  crypto_generichash_state state;
  // No key and a 64-byte output: the BLAKE2b-512 digest that "ED" signatures sign.
  crypto_generichash_init(&state, nullptr, 0, 64);
  auto read = readInBlocks(file, [&](const std::uint8_t* bytes, std::size_t length) {
    crypto_generichash_update(&state, bytes, length);
  });
  if (!read) return read.failure();
  std::array<std::uint8_t, 64> digest{};
  crypto_generichash_final(&state, digest.data(), digest.size());
  return digest;
}

// One "name:value" field of a trusted comment (fields are separated by tabs); nothing when
// absent, empty or given twice.
std::optional<std::string> signedField(std::string_view trustedComment, std::string_view name) {
  std::optional<std::string> found;
  while (true) {
    const std::size_t end = std::min(trustedComment.find('\t'), trustedComment.size());
    const std::string_view field = trustedComment.substr(0, end);
    // The ':' test keeps a field like "sizes:9" from matching "size", and the length test keeps a
    // bare "size" from being read past its end.
    if (field.size() > name.size() && field.starts_with(name) && field[name.size()] == ':') {
      // A second match makes the field unusable, instead of picking one of the two.
      if (found) return std::nullopt;
      found = std::string(field.substr(name.size() + 1));
    }
    if (end == trustedComment.size()) break;
    trustedComment.remove_prefix(end + 1);
  }
  return found;
}

}  // namespace

// Two inputs share this entry. The key line alone decodes straight to 42 bytes. The whole file
// decodes to text made of a comment line and the key line, and that key line is decoded again.
Result<PublicKey> parsePublicKey(std::string_view base64) {
  base64 = trimEnd(base64);
  auto decoded = fromBase64(base64);
  if (!decoded) return fail(kBadPublicKey);
  if (decoded->size() == 42) return keyFromLine(base64);
  const std::string text(decoded->begin(), decoded->end());
  const auto all = lines(text);
  if (all.size() != 2 || !all[0].starts_with(kUntrusted)) return fail(kBadPublicKey);
  return keyFromLine(all[1]);
}

Result<Signature> parseSignature(std::string_view text) {
  const auto all = lines(text);
  // Expects, in order: the untrusted comment, the signature line, the trusted comment and the
  // global signature. lines drops a final empty line, so text with a trailing newline still counts
  // as four lines.
  if (all.size() != 4 || !all[0].starts_with(kUntrusted) || !all[2].starts_with(kTrusted))
    return fail(kBadSignature);
  auto main = fromBase64(trimEnd(all[1]));
  auto global = fromBase64(trimEnd(all[3]));
  // The signature line is 74 bytes (2 algorithm letters, an 8-byte key id and a 64-byte
  // signature); the global signature is 64 bytes.
  if (!main || main->size() != 74 || !global || global->size() != 64) return fail(kBadSignature);
  Signature signature{};
  const std::string_view algorithm(reinterpret_cast<const char*>(main->data()), 2);
  if (algorithm == "ED")
    signature.prehashed = true;
  else if (algorithm == "Ed")
    signature.prehashed = false;
  else
    return fail(kBadSignature);
  copyInto(signature.keyId, main->data() + 2);
  copyInto(signature.fileSignature, main->data() + 10);
  // Only a trailing '\r' is not part of the comment; anything else was signed as is.
  std::string_view comment = all[2].substr(kTrusted.size());
  if (comment.ends_with('\r')) comment.remove_suffix(1);
  signature.trustedComment = std::string(comment);
  copyInto(signature.commentSignature, global->data());
  return signature;
}

Result<Signature> decodeSignature(std::string_view text) {
  text = trimEnd(text);
  // Plain signature text starts with the untrusted comment header and is parsed as it is; anything
  // else is taken as the Base64 of that text.
  if (text.starts_with(kUntrusted)) return parseSignature(text);
  auto decoded = fromBase64(text);
  if (!decoded) return fail(kBadSignature);
  return parseSignature(
      std::string_view(reinterpret_cast<const char*>(decoded->data()), decoded->size()));
}

Result<Done> verifyComment(const Signature& signature, const PublicKey& key) {
  if (!sodiumReady()) return fail("Bibliothèque libsodium indisponible");
  // Key ids are compared first, so a signature made with another key gets its own message instead
  // of a mismatch.
  if (signature.keyId != key.keyId) return fail(kOtherKey);
  // The global signature covers the file signature followed by the comment bytes, so a comment
  // cannot be moved onto another file's signature.
  std::vector<std::uint8_t> signedComment(signature.fileSignature.begin(),
                                          signature.fileSignature.end());
  signedComment.insert(signedComment.end(), signature.trustedComment.begin(),
                       signature.trustedComment.end());
  if (crypto_sign_verify_detached(signature.commentSignature.data(), signedComment.data(),
                                  signedComment.size(), key.key.data()) != 0)
    return fail(kCommentMismatch);
  return Done{};
}

Result<Done> verifyFile(const std::filesystem::path& file, const Signature& signature,
                        const PublicKey& key) {
  if (!sodiumReady()) return fail("Bibliothèque libsodium indisponible");
  if (signature.keyId != key.keyId) return fail(kOtherKey);
  bool fileOk = false;
  if (signature.prehashed) {
    auto digest = blake2b512(file);
    if (!digest) return digest.failure();
    // The "ED" form verifies over the 64-byte digest, not over the file.
    fileOk = crypto_sign_verify_detached(signature.fileSignature.data(), digest.value().data(),
                                         digest.value().size(), key.key.data()) == 0;
  } else {
    // Legacy form: the verifier gets the file block by block instead of loading it whole.
    Ed25519StreamVerifier verifier(signature.fileSignature, key.key);
    auto read = readInBlocks(file, [&](const std::uint8_t* bytes, std::size_t length) {
      verifier.update(bytes, length);
    });
    if (!read) return read.failure();
    fileOk = verifier.verify();
  }
  if (!fileOk) return fail(kFileMismatch);
  // The comment is checked last, so a file passes only when both signatures hold.
  return verifyComment(signature, key);
}

std::optional<std::string> signedVersion(std::string_view trustedComment) {
  auto found = signedField(trustedComment, "version");
  // signedField returns "" for a bare "version:", which counts as absent here.
  if (found && found->empty()) return std::nullopt;
  return found;
}

Result<std::optional<std::uint64_t>> signedSize(std::string_view trustedComment) {
  // Tested apart from signedField so that a duplicated or empty size field is refused, instead of
  // being read as having no size.
  const bool mentioned = trustedComment.starts_with("size:") ||
                         trustedComment.find("\tsize:") != std::string_view::npos;
  if (!mentioned) return std::optional<std::uint64_t>();
  const auto text = signedField(trustedComment, "size");
  std::uint64_t size = 0;
  // At most 19 digits keeps the number below 10^19, which fits a 64-bit unsigned value, so
  // from_chars cannot overflow.
  if (!text || text->empty() || text->size() > 19 ||
      !std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; }))
    return fail(kBadSignedSize);
  std::from_chars(text->data(), text->data() + text->size(), size);
  if (size == 0) return fail(kBadSignedSize);  // an empty file is never a release
  return std::optional<std::uint64_t>(size);
}

}  // namespace pawnforge
