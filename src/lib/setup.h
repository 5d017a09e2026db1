#pragma once
// The setup hook that the shell calls once its event loop runs: it starts the settings
// check and, after it, the choice of the first window, and returns at once.

#include <functional>
#include <memory>

#include "lib/serial_queue.h"
#include "platform/shell.h"
#include "windows/opener.h"

namespace tavik {

// Ends the process when start-up could open no window (status 101).
using EndProcessHook = std::function<void(platform::ShellHandle& app, int status)>;

// Flushes the standard streams and ends the process from the main loop.
void end_process_from_main_loop(platform::ShellHandle& app, int status);

platform::SetupHook make_setup_hook(std::shared_ptr<SerialQueue> settings_queue,
                                    std::shared_ptr<windows::WindowSwitchLock> switch_lock,
                                    EndProcessHook end_process = end_process_from_main_loop);

}  // namespace tavik
