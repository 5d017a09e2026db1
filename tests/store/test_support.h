/*
 * Gives store tests a KeyProtector that returns a fixed 32-byte key or a forced error, a
 * self-removing temporary directory, and helpers for raw file bytes and permission bits.
 */
#pragma once
// Helpers shared by the store tests: a fixed key, temporary directories, raw file access.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/store/store_registry.h"

namespace tavik::store::testing {

// key() returns 32 copies of the fill character, or an error while fail(true) is set.
class FixedKeyProtector final : public KeyProtector {
 public:
  explicit FixedKeyProtector(char fill = 'k') : key_(32, fill) {}
  Result<std::string> key() override {
    if (fail_) return make_error("no key today");
    return key_;
  }
  void fail(bool on) { fail_ = on; }

 private:
  std::string key_;
  bool fail_ = false;
};

// A fresh directory under the system's temporary directory, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavik-store-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in the writable buffer and creates the directory with
    // mode 0700.
    path_ = ::mkdtemp(pattern.data());
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Returns 0 when stat fails. Otherwise it keeps the permission and special bits, so a regular file
// with mode 0100600 gives 0600.
inline unsigned file_mode(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

}  // namespace tavik::store::testing
