#pragma once
// The shell's own plugins: window, webview, app, event, path, image, menu, tray and
// resources. Commands that would reach outside the application (images from paths,
// menus, tray icons) answer an error instead of acting.

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "platform/shell.h"

namespace tavik::shell {

class BuiltinPlugins {
 public:
  explicit BuiltinPlugins(std::string shell_version);

  bool provides(std::string_view plugin) const;
  // Answers the request through its responder, always.
  void handle(std::string_view plugin, std::string_view command, platform::CommandRequest& request,
              const std::shared_ptr<platform::ShellHandle>& shell);

 private:
  void window(std::string_view command, platform::CommandRequest& request,
              const std::shared_ptr<platform::ShellHandle>& shell);
  void webview(std::string_view command, platform::CommandRequest& request,
               const std::shared_ptr<platform::ShellHandle>& shell);
  void app(std::string_view command, platform::CommandRequest& request,
           const std::shared_ptr<platform::ShellHandle>& shell);
  void event(std::string_view command, platform::CommandRequest& request);
  static void path(std::string_view command, platform::CommandRequest& request);

  std::string shell_version_;
  std::atomic<std::uint64_t> next_listener_id_{1};
};

}  // namespace tavik::shell
