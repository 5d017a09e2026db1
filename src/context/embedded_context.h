#pragma once
// The parts of the application context that live for the whole process: the asset store
// and the permission authority over the generated tables, built once on first use.

#include <string_view>
#include <utility>

#include "context/application_context.h"
#include "util/result.h"

namespace tavik::context {

// Both throw std::runtime_error when a generated constant does not parse.
const AssetStore& embedded_asset_store();
const PermissionAuthority& embedded_permission_authority();

// Building the context cannot recover from a bad constant: the context thread ends.
[[noreturn]] void fail_context_build(std::string_view what, const std::string& error);

template <class T>
T require(Result<T> result, std::string_view what) {
  if (!result) fail_context_build(what, result.error());
  return std::move(*result);
}

}  // namespace tavik::context
