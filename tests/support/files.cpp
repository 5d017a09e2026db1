/*
 * Whole-file reads and writes in binary mode, plus POSIX permission bits, for tests that check or
 * plant files on disk.
 */
#include "support/files.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace tavik::testing {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  // If the file could not be opened, nothing is copied and the result is empty.
  out << in.rdbuf();
  return out.str();
}

void write_file(const std::filesystem::path& path, std::string_view content) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

unsigned file_mode(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  // Masks off the file type, keeping permission, setuid, setgid and sticky bits: 0100600 gives
  // 0600.
  return info.st_mode & 07777;
}

}  // namespace tavik::testing
