#pragma once
// Where per-user data lives: $XDG_DATA_HOME (when absolute) or ~/.local/share, then the
// application identifier.

#include <filesystem>
#include <functional>
#include <string_view>

#include "util/result.h"

namespace tavik::shell {

using EnvLookup = std::function<const char*(const char* name)>;

Result<std::filesystem::path> app_data_dir_for(std::string_view identifier, const EnvLookup& env);

}  // namespace tavik::shell
