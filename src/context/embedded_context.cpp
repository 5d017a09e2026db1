/*
 * Builds the asset store and the permission authority as function-local statics, each initialised
 * once on its first call. A permission table that fails to compile throws through
 * fail_context_build.
 */
#include "context/embedded_context.h"

#include <stdexcept>
#include <string>

#include "context/embedded_asset_store.h"
#include "context/generated_tables.h"
#include "context/table_permission_authority.h"

namespace tavik::context {

void fail_context_build(std::string_view what, const std::string& error) {
  throw std::runtime_error("Building the application context failed (" + std::string(what) + "): " + error);
}

const AssetStore& embedded_asset_store() {
  static const EmbeddedAssetStore store(generated::asset_table());
  return store;
}

const PermissionAuthority& embedded_permission_authority() {
  // If require throws, the static stays uninitialised and the next call tries the initialisation
  // again.
  static const TablePermissionAuthority authority =
      require(TablePermissionAuthority::create(generated::permission_table()), "permission table");
  return authority;
}

}  // namespace tavik::context
