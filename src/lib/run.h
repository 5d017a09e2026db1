#pragma once
// The program's start-up: environment file, shell with its plugins, state, setup hook and
// command dispatcher, the application context (built on a thread with a large stack),
// then the event loop.

namespace tavik {

// Returns the process's exit status: 0 when the event loop ends, 101 when start-up fails.
int run();

}  // namespace tavik
