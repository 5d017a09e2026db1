#include "util/thread_names.h"

#include <pthread.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace tavik {

void name_this_thread(std::string_view role) {
  // The kernel keeps 15 characters and a terminator; a longer name is refused outright.
  std::string name = std::string(kCoreThreadPrefix) + std::string(role);
  name.resize(std::min<std::size_t>(name.size(), 15));
  ::pthread_setname_np(::pthread_self(), name.c_str());
}

std::vector<std::string> running_core_threads() {
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    // A thread that ended meanwhile has no name to read.
    if (!std::getline(comm, name)) continue;
    if (name.starts_with(kCoreThreadPrefix)) found.push_back(std::move(name));
  }
  return found;
}

}  // namespace tavik
