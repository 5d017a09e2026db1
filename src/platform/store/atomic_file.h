#pragma once
// File operations the store needs to keep its files whole: reading a file that may be
// missing, replacing a file atomically, and making a private directory.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace tavik::store {

// Owns one file descriptor.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release();
  // Closes now and reports the outcome (close can report a failed write-back).
  bool close();

 private:
  int fd_ = -1;
};

// The whole file, or nothing when it does not exist.
Result<std::optional<std::string>> read_file_if_exists(const std::filesystem::path& path);

// Writes a temporary file in the same directory, flushes it to disk, renames it over
// `target` and flushes the directory: readers see the old file or the new one, never
// a part of either.
Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view contents,
                                   mode_t mode);

// Like write_file_atomically, but never replaces an existing file: answers false when
// `target` already exists (another writer got there first).
Result<bool> write_file_if_absent(const std::filesystem::path& target, std::string_view contents,
                                  mode_t mode);

// Creates the directory (and missing parents) readable only by the user.
Result<void> ensure_private_directory(const std::filesystem::path& directory);

}  // namespace tavik::store
