/*
 * Finds a store's kept copies in the data folder by their name prefix. Copies the ring can read
 * are removed, and the unreadable rest is trimmed to the newest few by modification time. reads
 * decides which group a copy falls in, and newer gives the order.
 */
#include "platform/store/kept_copies.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <utility>

#include "platform/store/store_content.h"
#include "platform/store/store_name.h"
#include "util/atomic_file.h"

namespace tavik::store {
namespace {

// A copy's path with its lstat modification time, which is the sort key.
struct KeptCopy {
  std::filesystem::path path;
  timespec modified{};
};

// Newest first: a copy keeps its record's time, as keeping it aside only gives the file a
// second name.
bool newer(const KeptCopy& a, const KeptCopy& b) {
  if (a.modified.tv_sec != b.modified.tv_sec) return a.modified.tv_sec > b.modified.tv_sec;
  if (a.modified.tv_nsec != b.modified.tv_nsec) return a.modified.tv_nsec > b.modified.tv_nsec;
  // Equal times fall back to the file name in descending order, so the sort is deterministic.
  return a.path.filename() > b.path.filename();
}

bool reads(const std::filesystem::path& copy, std::string_view store_name, const KeyRing& ring) {
  auto contents = read_file_if_exists(copy);
  // A missing file or a read error counts as unreadable, so that copy is kept and counted rather
  // than removed.
  if (!contents || !contents->has_value()) return false;
  return static_cast<bool>(read_store_content(**contents, store_name, &ring));
}

bool remove_copy(const std::filesystem::path& copy) {
  std::error_code error;
  // This is true only when a file was actually removed and no error was reported.
  return std::filesystem::remove(copy, error) && !error;
}

}  // namespace

std::string_view sealed_name(std::string_view file_name) {
  // Cuts at the first occurrence of the mark, so a kept copy yields the store name before it. A
  // name without the mark is returned whole.
  const auto mark = file_name.find(kUnreadableMark);
  return mark == std::string_view::npos ? file_name : file_name.substr(0, mark);
}

std::vector<std::filesystem::path> remove_replaced_copies(const std::filesystem::path& directory,
                                                          std::string_view store_name, const KeyRing& ring,
                                                          std::size_t keep) {
  // The mark follows the store name directly. This keeps copies of a store whose name only starts
  // with this one's from matching.
  const std::string prefix = std::string(store_name) + std::string(kUnreadableMark);
  std::vector<KeptCopy> unreadable;
  std::vector<std::filesystem::path> removed;
  std::error_code error;
  std::filesystem::directory_iterator entries(directory, error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const auto& path = entries->path();
    if (!path.filename().string().starts_with(prefix)) continue;
    struct stat info {};
    // lstat does not follow links, so symlinks and other non-regular entries are skipped and never
    // removed.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (reads(path, store_name, ring)) {
      if (remove_copy(path)) removed.push_back(path);
    } else {
      unreadable.push_back({path, info.st_mtim});
    }
  }
  // A listing that failed midway returns only the readable copies already removed. Trimming is
  // skipped, because the count of unreadable copies is incomplete.
  if (error) return removed;
  std::sort(unreadable.begin(), unreadable.end(), newer);
  // After the sort, the indices from keep onward are the oldest. For example, 5 unreadable copies
  // with keep 3 lose indices 3 and 4. A keep of 0 removes them all.
  for (std::size_t i = keep; i < unreadable.size(); ++i)
    if (remove_copy(unreadable[i].path)) removed.push_back(unreadable[i].path);
  return removed;
}

}  // namespace tavik::store
