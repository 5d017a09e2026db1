/*
 * Makes a uniquely named directory with mkdtemp and removes it recursively on destruction.
 */
#include "support/temp_directory.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace tavik::testing {

TempDirectory::TempDirectory(std::string_view prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp rewrites the trailing XXXXXX in place, hence the writable string buffer.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
  path_ = pattern;
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  // Errors are swallowed, so the destructor never throws.
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace tavik::testing
