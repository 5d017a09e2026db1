#pragma once
// Passes every line written to standard error, by this process and by the processes it
// starts (the web processes print the page's console there), through a filter on its way
// to the real standard error.

#include "lib/line_buffer.h"
#include "util/result.h"

namespace tavik {

// Points standard error at a pipe read by a relay process that writes each line, passed
// through `filter`, to the standard error this process had. The relay outlives a crash of
// this process and ends once every writer has closed the pipe, so no line is lost; it is
// not a child of this process, so it is never left unreaped. Call while this process has
// one thread only (the relay runs on after a fork).
//
// A standard descriptor (input, output or error) that is closed is first opened on
// /dev/null, even when a later step fails, so that neither the pipe nor a file opened
// later takes its place. On failure standard error is otherwise left as it was.
Result<void> relay_stderr_lines(LineFilter filter);

}  // namespace tavik
