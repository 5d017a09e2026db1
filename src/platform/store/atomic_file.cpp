/*
 * Adds a directory flush to the util file primitives, so that a new or renamed entry survives a
 * crash. Each helper returns the first step that failed. keep_aside makes a hard link rather than
 * a copy, so the new name shares the file's bytes.
 */
#include "platform/store/atomic_file.h"

#include <unistd.h>

#include <cerrno>

#include "util/os_error.h"

namespace tavik::store {

Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view contents,
                                   mode_t mode) {
  // The directory is flushed only after the replacement has succeeded. Otherwise the replacement's
  // own error is passed on.
  if (auto replaced = replace_file_atomically(target, contents, {.mode = mode}); !replaced) return replaced;
  return sync_directory_of(target);
}

Result<bool> write_file_if_absent(const std::filesystem::path& target, std::string_view contents,
                                  mode_t mode) {
  auto created = create_file_if_absent(target, contents, mode);
  // An error, or false when the file already existed, goes back as it is. Nothing new entered the
  // directory, so there is nothing to flush.
  if (!created || !*created) return created;
  if (auto synced = sync_directory_of(target); !synced) return synced.failure();
  return true;
}

Result<std::filesystem::path> keep_aside(const std::filesystem::path& target, std::string_view suffix) {
  constexpr int kTries = 100;
  // The first try is the bare "<name><suffix>", then "-1" through "-99" are appended. link never
  // replaces a file, so EEXIST means the name is taken and the next one is tried. Any other errno
  // stops at once.
  for (int n = 0; n < kTries; ++n) {
    std::string name = target.filename().string() + std::string(suffix);
    if (n > 0) name += "-" + std::to_string(n);
    const auto aside = target.parent_path() / name;
    if (::link(target.c_str(), aside.c_str()) == 0) {
      if (auto synced = sync_directory_of(aside); !synced) return synced.failure();
      return aside;
    }
    if (errno != EEXIST)
      return Error{"Failed to keep " + target.string() + " as " + name + ": " + os_error_text(errno),
                   ErrorCode::General, errno};
  }
  return make_error("Failed to keep " + target.string() + ": every name for it is taken");
}

}  // namespace tavik::store
