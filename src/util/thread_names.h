#pragma once
// The core names every thread it starts with one prefix, so that what is still running
// when the program ends can be told apart from the threads of the libraries it uses.

#include <string>
#include <string_view>
#include <vector>

namespace tavik {

inline constexpr std::string_view kCoreThreadPrefix = "tavik:";

// "tavik:<role>", cut to the 15 characters the system keeps for a thread's name.
std::string core_thread_name(std::string_view role);

// Names the calling thread core_thread_name(role). A thread that does not name itself
// inherits the name of the thread that started it, so the prefix differs from the
// program's name, which the libraries' threads carry.
void name_this_thread(std::string_view role);

// The names of the process's threads that carry the core's prefix, the caller's own
// included when it has one. Threads that have begun to exit are not counted.
std::vector<std::string> running_core_threads();

}  // namespace tavik
