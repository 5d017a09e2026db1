#pragma once
// Whole-file reads and crash-safe whole-file writes. A failure reads "<step> <file>: <system
// text>" and carries the errno value, so a caller can word its own message instead.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace tavik {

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

// Writes the whole of `data`, going on after interruptions; false on the first failure.
bool write_all(int fd, std::string_view data);

// The whole file, or nothing when it does not exist.
Result<std::optional<std::string>> read_file_if_exists(const std::filesystem::path& path);

struct AtomicWriteOptions {
  // Mode of the written file.
  mode_t mode = 0600;
  // An existing target keeps its own mode instead.
  bool keep_existing_mode = false;
  // An existing target that cannot be opened for writing (a read-only file) is left alone
  // and reported, as truncating it in place would be.
  bool refuse_read_only_target = false;
};

// Writes a temporary file in the same directory, flushes it to disk and renames it over
// `target`: readers see the old file or the new one, never a part of either. The rename
// itself reaches the disk once the directory is flushed (sync_directory_of).
Result<void> replace_file_atomically(const std::filesystem::path& target, std::string_view contents,
                                     const AtomicWriteOptions& options);

// Like replace_file_atomically, but never replaces an existing file: answers false when
// `target` already exists (another writer got there first).
Result<bool> create_file_if_absent(const std::filesystem::path& target, std::string_view contents,
                                   mode_t mode);

// Flushes the directory holding `target`, making a rename or link into it durable.
Result<void> sync_directory_of(const std::filesystem::path& target);

}  // namespace tavik
