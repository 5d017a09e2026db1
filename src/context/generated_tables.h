#pragma once
// Tables that the build generates into the build tree (tools/asset_gen, tools/capability_gen).

#include "context/asset_table.h"
#include "context/permission_table.h"

namespace tavik::context::generated {

const AssetTable& asset_table();
const PermissionTable& permission_table();

}  // namespace tavik::context::generated
