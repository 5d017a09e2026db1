/*
 * Lists every regular file under the build output directory, descending into subdirectories, and
 * keys each file by "/" plus its relative path with "/" separators. Each directory's entries are
 * sorted before they are visited, so the order does not depend on the file system's iteration
 * order. Entries that are neither directories nor regular files are skipped.
 */
#include "dist_files.h"

#include <algorithm>
#include <cctype>

#include "common/tool_io.h"

namespace tavik::tools {
namespace {

std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void visit(const std::filesystem::path& root, const std::filesystem::path& dir, std::vector<DistFile>& out) {
  std::vector<std::filesystem::directory_entry> entries;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) entries.push_back(entry);
  // A listing error is reported as a ToolError naming the directory.
  if (ec) throw ToolError("cannot list " + dir.string() + ": " + ec.message());
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    const auto ua = upper(a.path().filename().string());
    const auto ub = upper(b.path().filename().string());
    // Names equal when upper-cased, such as "a.js" and "A.js", fall back to comparing the exact
    // names, which puts "A.js" first.
    return ua != ub ? ua < ub : a.path().filename() < b.path().filename();
  });
  for (const auto& entry : entries) {
    if (entry.is_directory()) {
      visit(root, entry.path(), out);
    } else if (entry.is_regular_file()) {
      std::string key = "/";
      // Paths are taken relative to the top directory, not the directory being visited, so nested
      // files keep their full path in the key.
      key += std::filesystem::relative(entry.path(), root).generic_string();
      out.push_back({std::move(key), entry.path()});
    }
  }
}

}  // namespace

std::vector<DistFile> list_dist_files(const std::filesystem::path& directory) {
  if (!std::filesystem::is_directory(directory))
    throw ToolError(directory.string() + ": the page's build output directory does not exist");
  std::vector<DistFile> out;
  visit(directory, directory, out);
  return out;
}

}  // namespace tavik::tools
