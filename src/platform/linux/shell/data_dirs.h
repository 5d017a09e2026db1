#pragma once
// Where per-user data lives: $XDG_DATA_HOME (when absolute) or ~/.local/share, then the
// application identifier. The folder holds the user's session, so only the user may
// read it.

#include <filesystem>
#include <functional>
#include <string_view>

#include "util/result.h"

namespace tavik::shell {

using EnvLookup = std::function<const char*(const char* name)>;

Result<std::filesystem::path> app_data_dir_for(std::string_view identifier, const EnvLookup& env);

// The same folder, first created with mode 0700 when missing, or set to 0700 when others
// may use it (`told` receives a line saying so). A folder that cannot be made is still
// answered: whoever uses it reports that failure in its own words.
Result<std::filesystem::path> private_app_data_dir(std::string_view identifier, const EnvLookup& env,
                                                   const std::function<void(std::string_view)>& told);

}  // namespace tavik::shell
