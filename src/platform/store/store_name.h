#pragma once
// Which store names are acceptable: a store name is a plain file name inside the data
// folder, never a path, and never the name of a file the program keeps there itself.

#include <string_view>

#include "util/result.h"

namespace tavik::store {

// The fallback file that holds the sealing key when no Secret Service is reachable. It
// lives next to the store files, so no store may take its name.
inline constexpr std::string_view kKeyFileName = ".store-key";

// What follows a store's own name when a file that could not be read is kept aside.
inline constexpr std::string_view kUnreadableMark = ".unreadable-";

Result<void> validate_store_name(std::string_view name);

}  // namespace tavik::store
