/*
 * Reads whole files and replaces them without tearing. FileDescriptor and TemporaryFile are scope
 * guards: every early return closes the descriptor and deletes the temporary file until rename
 * succeeds and keep() is called. write_file_atomically probes the target for writability and mode,
 * writes and flushes a mkstemp file beside it, renames it over the target and syncs the directory.
 */
#include "settings/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "lib/os_error.h"

namespace tavik::settings {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now so that a failing close is reported.
  int close() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

// Removes the temporary file unless the write went through.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!kept_) ::unlink(path_.c_str());
  }
  const std::string& path() const { return path_; }
  void keep() { kept_ = true; }

 private:
  std::string path_;
  bool kept_ = false;
};

Error last_os_error() { return make_error(os_error_text(errno)); }

bool write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    // A short write loops for the remainder; EINTR retries the same call.
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

Result<std::string> read_whole_file(const std::filesystem::path& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return last_os_error();
  std::string content;
  char buffer[4096];
  for (;;) {
    // EINTR retries the read, and 0 means end of file.
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return last_os_error();
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  return content;
}

Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view content) {
  // A new file gets 0644. An existing one keeps its permission bits, setuid, setgid and sticky
  // included, taken from fstat.
  mode_t mode = 0644;
  {
    // Opening the existing file for writing (without truncating it) tells whether it may be
    // replaced, the way truncating it in place would.
    FileDescriptor probe(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (probe.valid()) {
      struct stat info {};
      if (::fstat(probe.get(), &info) == 0) mode = info.st_mode & 07777;
    } else if (errno != ENOENT) {
      return last_os_error();
    }
  }

  // The temporary file sits in the target's directory so that rename stays within one filesystem;
  // mkstemp replaces the six X characters.
  std::string pattern = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  FileDescriptor fd(::mkstemp(pattern.data()));
  if (!fd.valid()) return last_os_error();
  TemporaryFile temporary(pattern);

  // mkstemp creates the file 0600, so the chosen mode is set explicitly.
  if (::fchmod(fd.get(), mode) != 0) return last_os_error();
  if (!write_all(fd.get(), content)) return last_os_error();
  if (::fsync(fd.get()) != 0) return last_os_error();
  if (fd.close() != 0) return last_os_error();
  if (::rename(temporary.path().c_str(), path.c_str()) != 0) return last_os_error();
  temporary.keep();

  // Makes the rename itself durable; a failure here leaves the new content in place.
  FileDescriptor dir(::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A failure to open or sync the directory is ignored, since the new content is already in place.
  if (dir.valid()) ::fsync(dir.get());
  return {};
}

}  // namespace tavik::settings
