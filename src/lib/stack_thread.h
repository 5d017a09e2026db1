#pragma once
// Runs a piece of work on a new thread with a stack of a chosen size and waits for it.

#include <cstddef>
#include <functional>
#include <string>

namespace tavik {

struct StackThreadOutcome {
  enum class Kind { Finished, NotStarted, Failed };
  Kind kind = Kind::Finished;
  std::string error;  // NotStarted: the system's reason; Failed: what the work threw
};

StackThreadOutcome run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& work);

}  // namespace tavik
