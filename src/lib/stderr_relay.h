#pragma once
// Passes every line written to standard error, by this process and by the processes it
// starts (the web processes print the page's console there), through a filter on its way
// to the real standard error.

#include <string>
#include <string_view>

#include "util/result.h"

namespace tavik {

using LineFilter = std::string (*)(std::string_view line);

// Points standard error at a pipe read by a child process that writes each line, passed
// through `filter`, to the standard error this process had. The child outlives a crash of
// this process and ends once every writer has closed the pipe, so no line is lost. Call
// while this process has one thread only (the child runs on after a fork). On failure
// standard error is left as it was.
Result<void> relay_stderr_lines(LineFilter filter);

}  // namespace tavik
