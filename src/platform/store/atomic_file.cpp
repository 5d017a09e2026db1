#include "platform/store/atomic_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace tavik::store {
namespace {

Error io_error(std::string_view what, const std::filesystem::path& path, int error) {
  return make_error(std::string(what) + " " + path.string() + ": " + std::strerror(error));
}

}  // namespace

Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view contents,
                                   mode_t mode) {
  if (auto replaced = replace_file_atomically(target, contents, {.mode = mode}); !replaced) return replaced;
  return sync_directory_of(target);
}

Result<bool> write_file_if_absent(const std::filesystem::path& target, std::string_view contents,
                                  mode_t mode) {
  auto created = create_file_if_absent(target, contents, mode);
  if (!created || !*created) return created;
  if (auto synced = sync_directory_of(target); !synced) return synced.failure();
  return true;
}

Result<void> ensure_private_directory(const std::filesystem::path& directory) {
  if (directory.empty()) return make_error("Failed to create the store directory: no directory given");
  std::filesystem::path current;
  for (const auto& part : directory) {
    current /= part;
    if (::mkdir(current.c_str(), 0700) == 0) continue;
    if (errno != EEXIST) return io_error("Failed to create", current, errno);
  }
  struct stat info {};
  if (::stat(directory.c_str(), &info) != 0) return io_error("Failed to inspect", directory, errno);
  if (!S_ISDIR(info.st_mode)) return make_error("Failed to create " + directory.string() + ": not a directory");
  return {};
}

}  // namespace tavik::store
