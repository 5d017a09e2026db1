#include "lib/setup.h"

#include <cstdio>
#include <cstdlib>

#include "lib/console.h"
#include "settings/traits.h"
#include "windows/windows.h"

namespace tavik {

void end_process_from_main_loop(platform::ShellHandle& app, int status) {
  app.run_on_main([status] {
    std::fflush(nullptr);
    std::_Exit(status);
  });
}

platform::SetupHook make_setup_hook(std::shared_ptr<SerialQueue> settings_queue,
                                    std::shared_ptr<windows::WindowSwitchLock> switch_lock,
                                    EndProcessHook end_process) {
  return [settings_queue, switch_lock, end_process](std::shared_ptr<platform::ShellHandle> app) {
    // The first window is chosen only once the settings file is sure to exist, so its
    // page's first read of the settings finds the file.
    settings_queue->post(app, [app, switch_lock, end_process] {
      if (auto ensured = settings::ensure_settings_file(*app); !ensured)
        print_stderr_line("Failed to ensure settings file: " + ensured.error());
      app->spawn([app, switch_lock, end_process] {
        windows::choose_start_window(*app, *switch_lock, [&](int status) {
          if (end_process) end_process(*app, status);
        });
      });
    });
  };
}

}  // namespace tavik
