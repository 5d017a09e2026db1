#include "platform/store/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tavik::store {
namespace {

std::string errno_text(int error) { return std::strerror(error); }

Error io_error(std::string_view what, const std::filesystem::path& path, int error) {
  return make_error(std::string(what) + " " + path.string() + ": " + errno_text(error));
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Removes the temporary file unless the rename took it.
class TempFileGuard {
 public:
  explicit TempFileGuard(std::string path) : path_(std::move(path)) {}
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;
  ~TempFileGuard() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  void keep() { path_.clear(); }

 private:
  std::string path_;
};

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    close();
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
  fd_ = -1;
  return rc == 0;
}

Result<std::optional<std::string>> read_file_if_exists(const std::filesystem::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    if (errno == ENOENT) return std::optional<std::string>{};
    return io_error("Failed to open", path, errno);
  }
  std::string contents;
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return io_error("Failed to read", path, errno);
    }
    if (n == 0) break;
    contents.append(buffer.data(), static_cast<std::size_t>(n));
  }
  return std::optional<std::string>(std::move(contents));
}

namespace {

// A fully written and flushed temporary file next to `target`.
Result<std::string> write_temp_file(const std::filesystem::path& target, std::string_view contents,
                                    mode_t mode) {
  const std::filesystem::path directory = target.has_parent_path() ? target.parent_path() : ".";
  std::string temp_name = (directory / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
  UniqueFd fd(::mkstemp(temp_name.data()));
  if (!fd) return io_error("Failed to create a temporary file in", directory, errno);
  TempFileGuard guard(temp_name);
  if (::fchmod(fd.get(), mode) != 0) return io_error("Failed to set the mode of", temp_name, errno);
  if (!write_all(fd.get(), contents)) return io_error("Failed to write", temp_name, errno);
  if (::fsync(fd.get()) != 0) return io_error("Failed to flush", temp_name, errno);
  if (!fd.close()) return io_error("Failed to close", temp_name, errno);
  guard.keep();
  return temp_name;
}

// The rename or link is durable only once the directory entry is on disk.
Result<void> sync_directory_of(const std::filesystem::path& target) {
  const std::filesystem::path directory = target.has_parent_path() ? target.parent_path() : ".";
  UniqueFd dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return io_error("Failed to open", directory, errno);
  if (::fsync(dir.get()) != 0) return io_error("Failed to flush", directory, errno);
  return {};
}

}  // namespace

Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view contents,
                                   mode_t mode) {
  auto temp = write_temp_file(target, contents, mode);
  if (!temp) return Error{temp.error()};
  TempFileGuard guard(*temp);
  if (::rename(temp->c_str(), target.c_str()) != 0) return io_error("Failed to replace", target, errno);
  guard.keep();
  return sync_directory_of(target);
}

Result<bool> write_file_if_absent(const std::filesystem::path& target, std::string_view contents,
                                  mode_t mode) {
  auto temp = write_temp_file(target, contents, mode);
  if (!temp) return Error{temp.error()};
  TempFileGuard guard(*temp);  // the link leaves the temporary name behind in both cases
  if (::link(temp->c_str(), target.c_str()) != 0) {
    if (errno == EEXIST) return false;
    return io_error("Failed to create", target, errno);
  }
  if (auto synced = sync_directory_of(target); !synced) return Error{synced.error()};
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
