#pragma once
// Which store names are acceptable: a store name is a plain file name inside the store
// directory, never a path, and never one of the facility's own files.

#include <string_view>

#include "util/result.h"

namespace tavik::store {

// The fallback file that holds the sealing key when no Secret Service is reachable. It
// lives next to the store files, so no store may take its name.
inline constexpr std::string_view kKeyFileName = ".store-key";

Result<void> validate_store_name(std::string_view name);

}  // namespace tavik::store
