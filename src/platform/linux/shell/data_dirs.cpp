/*
 * Works out the per-user data folder from an injected environment lookup, and offers a variant
 * that also makes that folder private before answering it.
 */
#include "platform/linux/shell/data_dirs.h"

#include "util/private_directory.h"

namespace tavik::shell {

Result<std::filesystem::path> app_data_dir_for(std::string_view identifier, const EnvLookup& env) {
  // The identifier must be exactly one path component: empty, anything with '/', "." and ".." are
  // refused.
  if (identifier.empty() || identifier.find('/') != std::string_view::npos || identifier == "." ||
      identifier == "..")
    return make_error("the application identifier cannot name a directory");
  std::filesystem::path base;
  // A relative XDG_DATA_HOME is ignored and HOME is used instead; e.g. HOME=/home/u with
  // identifier "app" gives /home/u/.local/share/app.
  if (const char* xdg = env("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else if (const char* home = env("HOME"); home != nullptr && home[0] == '/') {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    return make_error("cannot find the user's data directory: HOME is not set");
  }
  return base / std::string(identifier);
}

Result<std::filesystem::path> private_app_data_dir(std::string_view identifier, const EnvLookup& env,
                                                   const std::function<void(std::string_view)>& told) {
  auto dir = app_data_dir_for(identifier, env);
  // The outcome of making the folder private is discarded; the path is answered either way.
  if (dir) (void)make_private_directory(*dir, told);
  return dir;
}

}  // namespace tavik::shell
