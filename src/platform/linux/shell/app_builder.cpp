/*
 * Collects plugins, managed state and hooks into one ShellConfig through chainable setters, where
 * a later setup, invoke_handler, page_globals or on_exit replaces the earlier one. run() then
 * hands that config to a GtkShell and drives the GTK main loop until it quits.
 */
#include <gtk/gtk.h>

#include "platform/backend.h"
#include "platform/linux/plugins/logger.h"
#include "platform/linux/shell/gtk_shell.h"
#include "platform/linux/shell/quit_signals.h"
#include "platform/linux/shell/web_view_settings.h"

namespace tavik::platform {
namespace {

class GtkAppBuilder final : public AppBuilder {
 public:
  AppBuilder& plugin(std::unique_ptr<Plugin> plugin) override {
    // A null plugin is dropped without an error.
    if (plugin) config_.plugins.push_back(std::move(plugin));
    return *this;
  }
  AppBuilder& manage(std::shared_ptr<void> state) override {
    config_.managed_state.push_back(std::move(state));
    return *this;
  }
  AppBuilder& setup(SetupHook hook) override {
    config_.setup = std::move(hook);
    return *this;
  }
  AppBuilder& invoke_handler(CommandHandler handler) override {
    config_.invoke_handler = std::move(handler);
    return *this;
  }
  AppBuilder& page_globals(PageGlobals globals) override {
    config_.page_globals = std::move(globals);
    return *this;
  }
  AppBuilder& on_exit(ExitHook hook) override {
    config_.on_exit = std::move(hook);
    return *this;
  }

  Result<void> run(context::ApplicationContext context) override {
    // Only one run is allowed: the config is moved into the shell below.
    if (ran_) return make_error("the application has already run");
    ran_ = true;
    shell::prepare_rendering_environment();
    // When no display opens, this returns before the logger or the shell is built.
    if (!gtk_init_check(nullptr, nullptr)) return make_error("cannot open the display");
    config_.logger = make_logger();
    auto app = shell::GtkShell::create(std::move(context), std::move(config_));
    auto started = app->start();
    if (started) {
      // Only while the loop runs: a second signal while the shell winds down ends the
      // process at once, the default way.
      const shell::QuitSignals signals([] { gtk_main_quit(); });
      gtk_main();
    }
    // Runs whether or not start succeeded; the start result is what run returns.
    app->shutdown();
    return started;
  }

 private:
  shell::ShellConfig config_;
  bool ran_ = false;
};

}  // namespace

std::unique_ptr<AppBuilder> make_app_builder() { return std::make_unique<GtkAppBuilder>(); }

}  // namespace tavik::platform
