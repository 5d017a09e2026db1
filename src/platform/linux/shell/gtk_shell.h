#pragma once
// The running shell on GTK 3 + WebKitGTK: owns the web context, the windows by label,
// the task pools and the command routing. Everything GTK is touched on the main thread
// only; other threads reach it through the MainDispatcher.

#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/linux/glib/glib_ptr.h"
#include "platform/linux/shell/builtin_plugins.h"
#include "platform/linux/shell/main_dispatcher.h"
#include "platform/linux/shell/task_pools.h"
#include "platform/linux/shell/window_state.h"
#include "platform/shell.h"

namespace tavik::store {
class StoreRegistry;
}

namespace tavik::shell {

class GtkShellWindow;

struct ShellConfig {
  std::vector<std::unique_ptr<platform::Plugin>> plugins;
  std::vector<std::shared_ptr<void>> managed_state;
  platform::SetupHook setup;
  platform::CommandHandler invoke_handler;
  platform::PageGlobals page_globals;
  platform::ExitHook on_exit;
  std::shared_ptr<platform::Logger> logger;
};

class GtkShell final : public platform::ShellHandle,
                       public WindowDirectory,
                       public std::enable_shared_from_this<GtkShell> {
 public:
  struct Token {
   private:
    Token() = default;
    friend class GtkShell;
  };
  // On the main thread, after gtk_init.
  static std::shared_ptr<GtkShell> create(context::ApplicationContext context, ShellConfig config);
  GtkShell(Token, context::ApplicationContext context, ShellConfig config);
  ~GtkShell() override;

  // Prepares the web context and queues the setup hook for the running loop.
  Result<void> start();
  // After the loop has ended, on the main thread: cancels the long tasks (the exit hook),
  // closes what is left, joins every thread of the pools and releases the program's
  // handlers, so that nothing they hold outlives this call.
  void shutdown();

  // ShellHandle
  const context::ApplicationContext& context() const override { return context_; }
  std::shared_ptr<platform::Window> get_window(std::string_view label) override;
  Result<std::unique_ptr<platform::WindowBuilder>> window_builder(
      const context::WindowConfiguration& entry) override;
  Result<std::filesystem::path> app_data_dir() override;
  Result<std::shared_ptr<platform::KeyValueStore>> store(std::string_view name) override;
  platform::Logger& logger() override { return *logger_; }
  void spawn(std::function<void()> task) override;
  std::future<void> spawn_blocking(std::function<void()> task) override;
  void run_on_main(std::function<void()> work) override;

  // WindowDirectory
  std::vector<std::string> window_labels() override;

  // For windows (main thread).
  Result<std::shared_ptr<platform::Window>> build_window(const context::WindowConfiguration& entry);
  void window_destroyed(const std::string& label);
  void dispatch(platform::CommandRequest request);
  std::vector<std::string> page_scripts(const std::string& label, const std::string& page_key);
  const std::shared_ptr<MainDispatcher>& dispatcher() const { return dispatcher_; }
  bool automation() const { return automation_; }
  WebKitWebContext* web_context(bool ephemeral);
  // The web view of the most recently created window that is still open.
  WebKitWebView* current_web_view();

 private:
  glib::GObjectPtr<WebKitWebContext> make_web_context(bool ephemeral);
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
  void serve(WebKitURISchemeRequest* request);
#ifdef TAVIK_AUTOMATION_MODE
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                    gpointer self);
  static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer self);
#endif

  context::ApplicationContext context_;
  ShellConfig config_;
  std::shared_ptr<platform::Logger> logger_;
  BuiltinPlugins builtins_;
  std::shared_ptr<MainDispatcher> dispatcher_;
  TaskPool pool_;
  BlockingTasks blocking_;

  // Stopped first when the shell ends; the stores' keyring calls follow it.
  std::stop_source quitting_;
  std::mutex store_mutex_;
  std::unique_ptr<store::StoreRegistry> stores_;

  mutable std::mutex windows_mutex_;
  std::map<std::string, std::shared_ptr<GtkShellWindow>, std::less<>> windows_;
  std::vector<std::string> creation_order_;  // main thread
  bool had_window_ = false;                   // main thread
  bool ended_ = false;                        // main thread
  bool automation_ = false;

  glib::GObjectPtr<WebKitWebContext> web_context_;
  glib::GObjectPtr<WebKitWebContext> ephemeral_context_;
};

}  // namespace tavik::shell
