#pragma once
// One application window: a GtkWindow holding one WebKitWebView, built from a window
// entry. Operations may be called from any thread; they run on the main thread.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "context/application_context.h"
#include "platform/linux/glib/glib_ptr.h"
#include "platform/linux/shell/main_dispatcher.h"
#include "platform/linux/shell/window_state.h"
#include "platform/shell.h"

namespace tavik::shell {

class GtkShell;

class GtkShellWindow final : public platform::Window,
                             public WindowStateSource,
                             public std::enable_shared_from_this<GtkShellWindow> {
 public:
  struct Token {
   private:
    Token() = default;
    friend class GtkShellWindow;
  };
  // Main thread. The window registers nothing itself; the shell keeps it by label.
  static Result<std::shared_ptr<GtkShellWindow>> create(const std::shared_ptr<GtkShell>& shell,
                                                        const context::WindowConfiguration& entry);
  GtkShellWindow(Token, const std::shared_ptr<GtkShell>& shell,
                 const context::WindowConfiguration& entry);
  ~GtkShellWindow() override;

  // platform::Window
  std::string label() const override { return label_; }
  std::string debug_description() const override;
  Result<void> show() override;
  Result<void> hide() override;
  Result<void> set_focus() override;
  Result<void> close() override;
  Result<void> set_content_protected(bool enabled) override;
  Result<void> set_skip_taskbar(bool skip) override;
  Result<void> set_always_on_top(bool on_top) override;
  Result<void> set_minimizable(bool minimizable) override;
  Result<bool> is_minimizable() override;
  Result<void> minimize() override;
  Result<void> maximize() override;
  Result<void> unmaximize() override;
  Result<void> toggle_maximize() override;
  Result<void> start_dragging() override;

  // WindowStateSource
  Result<WindowState> state() override;

  // Any thread: whether the page load `generation` is still the one shown.
  bool page_is_current(std::uint64_t generation) const {
    return alive_.load() && page_generation_.load() == generation;
  }
  // Main thread.
  void evaluate_script(const std::string& script);
  WebKitWebView* web_view() const { return web_view_.get(); }
  // Main thread: tears the window down as if the user had closed it and it went.
  void destroy_now();

 private:
  Result<void> build(const context::WindowConfiguration& entry);
  // Runs `op` on the main thread while the window is open and answers what it answers.
  // `T` is named, never deduced: `on_main<bool>(...)`.
  template <class T = void>
  Result<T> on_main(std::type_identity_t<std::function<Result<T>(GtkShellWindow&)>> op) {
    if (!alive_.load()) return gone();
    return dispatcher_->call<T>([self = shared_from_this(), op = std::move(op)]() -> Result<T> {
      if (!self->alive_.load() || !self->window_) return self->gone();
      return op(*self);
    });
  }
  Error gone() const;
  void apply_functions_hint();
  void refresh_page_scripts();

  static void on_destroy(GtkWidget*, gpointer self);
  static void on_realize(GtkWidget*, gpointer self);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                                    WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_web_view_close(WebKitWebView*, gpointer self);
  static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request,
                                        gpointer self);
  static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);
  static gboolean on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                            gpointer self);

  const std::string label_;
  const std::string title_;
  std::weak_ptr<GtkShell> shell_;
  std::shared_ptr<MainDispatcher> dispatcher_;
  const std::string page_key_;

  std::atomic<bool> alive_{true};
  std::atomic<std::uint64_t> page_generation_{1};

  // Main thread only.
  glib::GObjectPtr<GtkWidget> window_;
  glib::GObjectPtr<WebKitWebView> web_view_;
  glib::GObjectPtr<WebKitUserContentManager> content_;
  bool minimizable_ = true;
  bool maximizable_ = true;
  bool closable_ = true;
  bool resizable_ = true;
  bool decorated_ = true;
  bool always_on_top_ = false;
  GdkWindowState window_state_ = GdkWindowState(0);
  guint32 last_press_time_ = GDK_CURRENT_TIME;
  guint last_press_button_ = 1;
  double last_press_root_x_ = 0;
  double last_press_root_y_ = 0;
};

}  // namespace tavik::shell
