/*
 * Keeps one file "{key}.json" per key in a folder that is resolved again on every call, except the
 * saved-games key, which each operation hands to library_. Write, upsert and delete first take
 * lock_, then resolve the folder, then check the key, so an invalid key is refused before any path
 * is built from it. Reads take no lock. Upsert and delete refuse every key except the saved-games
 * one.
 */
#include "store.h"

#include <cerrno>
#include <string>

#include "atomic_file.h"
#include "files.h"
#include "utf8.h"

namespace pawnforge {

namespace fs = std::filesystem;

namespace {

bool isLibrary(std::string_view key) {
  return key == kSavedGamesKey;
}

}  // namespace

bool isValidStoreKey(std::string_view key) {
  if (key.empty() || key.size() > 64) return false;
  for (char c : key) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

Result<std::optional<std::string>> Store::read(std::string_view key) const {
  auto folder = folder_();
  if (!folder) return folder.failure();
  if (!isValidStoreKey(key)) return fail(kInvalidKey);
  if (isLibrary(key)) return library_.read(folder.value());
  int error = 0;
  auto text = readWholeFile(folder.value() / (std::string(key) + ".json"), nullptr, &error);
  // Only ENOENT means there is no document; a permission or I/O error leaves a different code and
  // fails the read.
  if (error == ENOENT) return std::optional<std::string>{};
  if (!text) return fail("Lecture impossible de " + std::string(key) + ".json : " + text.error());
  if (!isValidUtf8(text.value()))
    return fail("Le document " + std::string(key) + ".json n'est pas un texte UTF-8 valide");
  return std::optional<std::string>{std::move(text).value()};
}

Result<Done> Store::write(std::string_view key, std::string_view contents) {
  auto guard = lock_.lock();
  if (!guard) return guard.failure();
  auto folder = folder_();
  if (!folder) return folder.failure();
  if (!isValidStoreKey(key)) return fail(kInvalidKey);
  if (isLibrary(key)) return library_.replace(folder.value(), contents);
  std::error_code ec;
  // The folder may not exist before a first write; a folder that already exists is not an error.
  fs::create_directories(folder.value(), ec);
  if (ec) return fail(ec.message());
  return replaceFile(folder.value() / (std::string(key) + ".json"), contents);
}

void Store::removeStaleTemporaries(std::chrono::seconds age) const {
  // Does nothing when the folder cannot be resolved.
  if (auto folder = folder_()) pawnforge::removeStaleTemporaries(folder.value(), age);
}

Result<Done> Store::upsertRecords(std::string_view key, std::string_view records,
                                  std::uint32_t cap) {
  auto guard = lock_.lock();
  if (!guard) return guard.failure();
  auto folder = folder_();
  if (!folder) return folder.failure();
  if (!isValidStoreKey(key)) return fail(kInvalidKey);
  if (!isLibrary(key)) return fail(kLibraryOnly);
  return library_.upsert(folder.value(), records, cap);
}

Result<Done> Store::deleteRecords(std::string_view key, std::string_view id) {
  auto guard = lock_.lock();
  if (!guard) return guard.failure();
  auto folder = folder_();
  if (!folder) return folder.failure();
  if (!isValidStoreKey(key)) return fail(kInvalidKey);
  if (!isLibrary(key)) return fail(kLibraryOnly);
  return library_.remove(folder.value(), id);
}

}  // namespace pawnforge
