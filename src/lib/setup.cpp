#include "lib/setup.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "settings/traits.h"
#include "util/console.h"
#include "util/exit_status.h"
#include "windows/windows.h"

namespace tavik {

void end_process_from_main_loop(platform::ShellHandle& app, int status) {
  app.run_on_main([status] {
    std::fflush(nullptr);
    std::_Exit(status);
  });
}

namespace {

// What an exception says, for the start-up's one line on standard error.
std::string exception_text(std::exception_ptr thrown) {
  try {
    std::rethrow_exception(std::move(thrown));
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

platform::SetupHook make_setup_hook(std::shared_ptr<SerialQueue> settings_queue,
                                    std::shared_ptr<windows::WindowSwitchLock> switch_lock,
                                    EndProcessHook end_process) {
  return [settings_queue, switch_lock, end_process](std::shared_ptr<platform::ShellHandle> app) {
    const auto end_start_up = [app, end_process] {
      if (end_process) end_process(*app, kStartupFailureStatus);
    };
    // The first window is chosen only once the settings file is sure to exist, so its
    // page's first read of the settings finds the file.
    settings_queue->post(app, [app, switch_lock, end_start_up] {
      try {
        if (auto ensured = settings::ensure_settings_file(*app); !ensured)
          print_stderr_line("Failed to ensure settings file: " + ensured.error());
      } catch (...) {
        // No window would ever be opened: a start-up that cannot go on ends the process.
        print_stderr_line("Failed to ensure settings file: " + exception_text(std::current_exception()));
        end_start_up();
        return;
      }
      app->spawn([app, switch_lock, end_start_up] {
        try {
          windows::choose_start_window(*app, *switch_lock, [&](int) { end_start_up(); });
        } catch (...) {
          print_stderr_line("Failed in setup: " + exception_text(std::current_exception()));
          if (!app->get_window("main") && !app->get_window("auth")) end_start_up();
        }
      });
    });
  };
}

}  // namespace tavik
