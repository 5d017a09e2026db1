/*
 * Wraps POSIX file calls for whole-file reads and crash-safe writes. write_temp_file produces a
 * flushed temporary file beside the target. replace_file_atomically renames that file over the
 * target, while create_file_if_absent hard-links it so that an existing target is left alone.
 * TempFileGuard deletes the temporary file on every early return until keep() is called. failure()
 * builds a message and an errno-carrying Error, so it must run straight after the failing call.
 */
#include "util/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tavik {
namespace {

// Call right after the failing system call: it reads errno.
Error failure(const char* step, const std::filesystem::path& path) {
  // errno is copied first because building the message below can itself change errno.
  const int error_number = errno;
  return Error{std::string(step) + " " + path.string() + ": " + std::strerror(error_number), ErrorCode::General,
               error_number};
}

std::filesystem::path directory_of(const std::filesystem::path& target) {
  // A bare name such as "settings.json" has no parent path, so "." is used for both the temporary
  // file and the directory flush.
  return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

// Removes the temporary file unless the rename took it.
class TempFileGuard {
 public:
  explicit TempFileGuard(std::string path) : path_(std::move(path)) {}
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;
  ~TempFileGuard() {
    // An empty path marks a file that keep() handed over; otherwise the temporary file is
    // unlinked.
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  void keep() { path_.clear(); }

 private:
  std::string path_;
};

// A fully written and flushed temporary file next to `target`.
Result<std::string> write_temp_file(const std::filesystem::path& target, std::string_view contents,
                                    mode_t mode) {
  const std::filesystem::path directory = directory_of(target);
  // The temporary file sits in the target's directory, so the rename stays on one file system:
  // "/d/settings.json" gives "/d/.settings.json.tmp-XXXXXX". mkstemp rewrites the six X's in this
  // string's own buffer.
  std::string temp_name = (directory / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
  UniqueFd fd(::mkstemp(temp_name.data()));
  if (!fd) return failure("Failed to create a temporary file in", directory);
  TempFileGuard guard(temp_name);
  // mkstemp creates the file as 0600; fchmod then sets the requested mode exactly, unaffected by
  // the umask.
  if (::fchmod(fd.get(), mode) != 0) return failure("Failed to set the mode of", temp_name);
  if (!write_all(fd.get(), contents)) return failure("Failed to write", temp_name);
  // The content reaches the disk before the rename can make it visible under the target's name.
  if (::fsync(fd.get()) != 0) return failure("Failed to flush", temp_name);
  // close's result is checked because it can report a write-back error deferred from earlier
  // writes.
  if (!fd.close()) return failure("Failed to close", temp_name);
  // The caller sets up its own guard for the returned name before renaming or linking it.
  guard.keep();
  return temp_name;
}

}  // namespace

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A short write drops only what went out and loops for the rest: 100 bytes written as 60
    // leaves 40 for the next pass.
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    close();
    // The descriptor already held is closed first; the self-check stops it from closing the
    // descriptor it is about to take.
    fd_ = other.release();
  }
  return *this;
}

UniqueFd::~UniqueFd() { close(); }

int UniqueFd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

bool UniqueFd::close() {
  if (fd_ < 0) return true;
  const int rc = ::close(fd_);
  // The descriptor is marked closed even when close fails, so a later close() or the destructor
  // returns true without touching it again.
  fd_ = -1;
  return rc == 0;
}

Result<std::optional<std::string>> read_file_if_exists(const std::filesystem::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    // A missing file counts as success with no contents, which callers tell apart from a read
    // error.
    if (errno == ENOENT) return std::optional<std::string>{};
    return failure("Failed to open", path);
  }
  std::string contents;
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return failure("Failed to read", path);
    }
    if (n == 0) break;
    contents.append(buffer.data(), static_cast<std::size_t>(n));
  }
  return std::optional<std::string>(std::move(contents));
}

Result<void> replace_file_atomically(const std::filesystem::path& target, std::string_view contents,
                                     const AtomicWriteOptions& options) {
  if (options.refuse_read_only_target) {
    // Opening without truncating tells whether the file may be replaced.
    const UniqueFd probe(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
    // ENOENT means there is no target yet and writing may go ahead. Any other failure, such as a
    // read-only file, stops the call before anything is written.
    if (!probe && errno != ENOENT) return failure("Failed to open", target);
  }
  mode_t mode = options.mode;
  if (options.keep_existing_mode) {
    struct stat info {};
    // Only the permission bits (07777) are copied. When stat fails, for example because there is
    // no target yet, options.mode stays.
    if (::stat(target.c_str(), &info) == 0) mode = info.st_mode & 07777;
  }
  auto temp = write_temp_file(target, contents, mode);
  if (!temp) return temp.failure();
  TempFileGuard guard(*temp);
  // If the rename fails, the guard deletes the temporary file, and the old target stays as it was.
  if (::rename(temp->c_str(), target.c_str()) != 0) return failure("Failed to replace", target);
  guard.keep();
  return {};
}

Result<bool> create_file_if_absent(const std::filesystem::path& target, std::string_view contents,
                                   mode_t mode) {
  auto temp = write_temp_file(target, contents, mode);
  if (!temp) return temp.failure();
  // The guard is never kept, so the temporary name is always unlinked; after a successful link the
  // target remains as the other name.
  const TempFileGuard guard(*temp);  // the link leaves the temporary name behind in both cases
  // link fails with EEXIST instead of replacing, which makes the existence check and the creation
  // a single step.
  if (::link(temp->c_str(), target.c_str()) != 0) {
    if (errno == EEXIST) return false;
    return failure("Failed to create", target);
  }
  return true;
}

Result<void> sync_directory_of(const std::filesystem::path& target) {
  const std::filesystem::path directory = directory_of(target);
  const UniqueFd dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return failure("Failed to open", directory);
  if (::fsync(dir.get()) != 0) return failure("Failed to flush", directory);
  return {};
}

}  // namespace tavik
