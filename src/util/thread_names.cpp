#include "util/thread_names.h"

#include <pthread.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace tavik {
namespace {

// The kernel's PF_EXITING: the thread has begun to exit and runs no more of our code.
constexpr unsigned long kExitingFlag = 0x4;

// A joined thread still shows in /proc for a moment, as the kernel wakes the joiner
// before it removes the thread; one that has begun to exit is not counted as running.
bool is_exiting(const std::filesystem::path& task) {
  std::ifstream stat_file(task / "stat");
  std::string stat;
  if (!std::getline(stat_file, stat)) return true;  // gone meanwhile
  // The name in parentheses may hold spaces; the fields after it are plain numbers,
  // and the flags come seventh: state ppid pgrp session tty_nr tpgid flags.
  const auto name_end = stat.rfind(')');
  if (name_end == std::string::npos) return false;
  std::istringstream fields(stat.substr(name_end + 1));
  std::string skipped;
  for (int field = 0; field < 6; ++field) fields >> skipped;
  unsigned long flags = 0;
  if (!(fields >> flags)) return false;
  return (flags & kExitingFlag) != 0;
}

}  // namespace

std::string core_thread_name(std::string_view role) {
  // The kernel keeps 15 characters and a terminator; a longer name is refused outright.
  std::string name = std::string(kCoreThreadPrefix) + std::string(role);
  name.resize(std::min<std::size_t>(name.size(), 15));
  return name;
}

void name_this_thread(std::string_view role) {
  ::pthread_setname_np(::pthread_self(), core_thread_name(role).c_str());
}

std::vector<std::string> running_core_threads() {
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    // A thread that ended meanwhile has no name to read.
    if (!std::getline(comm, name)) continue;
    if (name.starts_with(kCoreThreadPrefix) && !is_exiting(task.path())) found.push_back(std::move(name));
  }
  return found;
}

}  // namespace tavik
