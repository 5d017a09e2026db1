#pragma once
// The files of the page's build output, keyed the way the page server looks them up.

#include <filesystem>
#include <string>
#include <vector>

namespace tavik::tools {

struct DistFile {
  std::string key;  // "/" + path relative to the directory, "/" separators, case kept
  std::filesystem::path path;
};

// Depth first, each directory's entries ordered by their upper-cased names.
std::vector<DistFile> list_dist_files(const std::filesystem::path& directory);

}  // namespace tavik::tools
