/*
 * Lets WebKit load the store-reader extension: it sets the extensions folder beside the executable
 * and passes the store folder, bridge token and app origin as a "(sss)" tuple, in the order the
 * extension reads them.
 */
#include "store_reader_setup.h"

#include <filesystem>
#include <system_error>

#include "paths.h"
#include "store_reader.h"

namespace pawnforge {

void offerStoreReader(HostContext& host) {
  auto program = executableDir();
  auto folder = storeFolder(processEnv());
  if (!program || !folder) return;
  const std::filesystem::path extensions = program.value() / kWebExtensionsFolder;
  std::error_code ec;
  // The error_code overload makes an unreadable folder count as absent instead of throwing.
  if (!std::filesystem::is_directory(extensions, ec)) return;
  webkit_web_context_set_web_extensions_directory(host.webContext, extensions.c_str());
  webkit_web_context_set_web_extensions_initialization_user_data(
      host.webContext,
      g_variant_new("(sss)", folder.value().c_str(), host.token.c_str(), host.appOrigin.c_str()));
}

}  // namespace pawnforge
