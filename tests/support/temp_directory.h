#pragma once
// A fresh private directory under the system's temporary directory, removed with
// everything in it when the test is done.

#include <filesystem>
#include <string_view>

namespace tavik::testing {

class TempDirectory {
 public:
  // `prefix` names the directory, so a leftover one shows which test made it.
  explicit TempDirectory(std::string_view prefix = "tavik-test");
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tavik::testing
