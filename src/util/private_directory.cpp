/*
 * Creates a directory one path component at a time with mkdir mode 0700, passing over components
 * that already exist, then checks that the full path is a directory and narrows it to 0700 only
 * when group or other bits are set. Each system-call failure is reported with its errno and the
 * path it concerns.
 */
#include "util/private_directory.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "util/os_error.h"

namespace tavik {
namespace {

Error io_error(std::string_view what, const std::filesystem::path& path, int error) {
  return Error{std::string(what) + " " + path.string() + ": " + os_error_text(error), ErrorCode::General, error};
}

}  // namespace

Result<void> make_private_directory(const std::filesystem::path& directory,
                                    const std::function<void(std::string_view)>& told) {
  if (directory.empty()) return make_error("Failed to create a private directory: no directory given");
  std::filesystem::path current;
  // Iterating a path yields its components, so "/a/b" is tried as "/", "/a", then "/a/b"; an
  // existing prefix gives EEXIST and keeps its own mode.
  for (const auto& part : directory) {
    current /= part;
    if (::mkdir(current.c_str(), 0700) == 0) continue;
    if (errno != EEXIST) return io_error("Failed to create", current, errno);
  }
  struct stat info {};
  if (::stat(directory.c_str(), &info) != 0) return io_error("Failed to inspect", directory, errno);
  if (!S_ISDIR(info.st_mode)) return make_error("Failed to create " + directory.string() + ": not a directory");
  // Mode 0750 has 050 within 077 and is tightened; 0700 or 0500 returns without chmod or message.
  if ((info.st_mode & 077) == 0) return {};
  if (::chmod(directory.c_str(), 0700) != 0) return io_error("Failed to make private", directory, errno);
  if (told) told("The folder " + directory.string() + " was open to other users; it is now private to you (0700)");
  return {};
}

}  // namespace tavik
