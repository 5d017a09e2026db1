// Process entry: command-line arguments are not read.
#include "lib/run.h"

#ifdef TAVIK_AUTOMATION_MODE
#include <string>

#include "util/console.h"
#include "util/thread_names.h"

namespace {

// Test builds say, as the last thing they do, which of the core's threads still run:
// by the time run() returns, every one of them must have been joined.
void report_core_threads_left() {
  std::string left;
  for (const auto& name : tavik::running_core_threads()) left += (left.empty() ? "" : ", ") + name;
  tavik::print_stderr_line("core threads left at exit: " + (left.empty() ? std::string("none") : left));
}

}  // namespace
#endif

int main() {
  const int status = tavik::run();
#ifdef TAVIK_AUTOMATION_MODE
  report_core_threads_left();
#endif
  return status;
}
