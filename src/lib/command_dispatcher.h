#pragma once
// The handler of the page's own commands (those not addressed to a plugin). Fifteen names
// are taken: four run at once on the delivering thread, ten as tasks on the shell's task
// pool, and the screenshot grabs on the delivering thread and encodes on the pool. Every
// taken request is answered exactly once.

#include <memory>

#include "lib/serial_queue.h"
#include "platform/command_handlers.h"
#include "platform/shell.h"
#include "windows/opener.h"

namespace tavik {

class CommandDispatcher {
 public:
  // `settings_queue` orders every settings-file writer (also start-up's check of the file);
  // `switch_lock` serialises window switches (also start-up's first window).
  CommandDispatcher(AudioCommandHandlers audio, std::shared_ptr<SerialQueue> settings_queue,
                    std::shared_ptr<windows::WindowSwitchLock> switch_lock);

  // Whether the request was taken; an unknown name is left to the shell.
  bool dispatch(platform::CommandRequest& request, const std::shared_ptr<platform::ShellHandle>& app) const;

  // The dispatcher in the shape the shell installs.
  platform::CommandHandler handler() const;

  struct Parts;

 private:
  std::shared_ptr<const Parts> parts_;
};

}  // namespace tavik
