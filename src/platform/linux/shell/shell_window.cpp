/*
 * Builds and runs one application window: a GTK top-level holding a single WebKit web view that
 * loads the application's page. build wires a user content manager with the "tavik" reply handler
 * and the shell's page scripts, then connects window and view signals back to this object.
 * on_script_message checks each bridge message against the view's address, a size limit, the
 * decoder and the window's random page key before passing it to the shell's dispatch. Most public
 * operations put their GTK work in lambdas given to on_main, and cached flags feed state(), the
 * window-manager functions hint and the minimise guard. on_destroy cuts every signal, drops the
 * GTK objects and tells the shell that the label is gone.
 */
#include "platform/linux/shell/shell_window.h"

#include <gio/gio.h>

#include <optional>
#include <random>

#include "platform/linux/shell/bridge.h"
#include "platform/linux/shell/bridge_protocol.h"
#include "platform/linux/shell/downloads.h"
#include "platform/linux/shell/gtk_shell.h"
#include "platform/linux/shell/origin.h"
#include "platform/linux/shell/web_view_settings.h"
#include "platform/linux/plugins/script_dialog.h"

namespace tavik::shell {
namespace {

constexpr std::string_view kWindowTarget = "tavik_shell::window";
constexpr std::string_view kNotFromAppText =
    "Command requests are only accepted from the application's own pages";
constexpr std::string_view kContentProtectionText =
    "content protection is not supported on this display server";

// The key is 32 hex digits, each taken from a std::random_device draw modulo 16. It is made once
// per window and compared with every request's key.
std::string random_page_key() {
  std::random_device device;
  std::string key;
  constexpr std::string_view kHex = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) key += kHex[device() % 16];
  return key;
}

// "tavik://localhost/x" → "tavik://localhost": what a log line may show of an address.
std::string origin_of(std::string_view uri) {
  const auto origin = parse_origin(uri);
  if (!origin) return "(not an address)";
  std::string text = origin->scheme + ":";
  if (!origin->host.empty()) text += "//" + origin->host;
  return text;
}

glib::GObjectPtr<GdkPixbuf> icon_pixbuf(const context::Icon& icon) {
  // The buffer must hold exactly width × height × 4 bytes of RGBA, for example 1024 for 16×16;
  // anything else yields no icon.
  if (icon.width == 0 || icon.height == 0 ||
      icon.rgba.size() != std::size_t{icon.width} * icon.height * 4)
    return {};
  // g_bytes_new_static does not copy, so the pixbuf reads the pixels in place from icon.rgba. The
  // local GBytes reference is released once the pixbuf holds its own.
  GBytes* bytes = g_bytes_new_static(icon.rgba.data(), icon.rgba.size());
  auto pixbuf = glib::adopt_gobject(gdk_pixbuf_new_from_bytes(
      bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
      static_cast<int>(icon.height), static_cast<int>(icon.width * 4)));
  g_bytes_unref(bytes);
  return pixbuf;
}

// A script string's length in UTF-16 units, read without copying the string out.
std::optional<std::size_t> script_string_length(JSCValue* value) {
  // Evaluates a one-line arrow function in the value's own context and calls it on the value.
  // Nothing comes back if either step fails to give a function or a number.
  auto length_of = glib::adopt_gobject(jsc_context_evaluate(jsc_value_get_context(value), "(s) => s.length", -1));
  if (!length_of || !jsc_value_is_function(length_of.get())) return std::nullopt;
  auto length = glib::adopt_gobject(jsc_value_function_call(length_of.get(), JSC_TYPE_VALUE, value, G_TYPE_NONE));
  if (!length || !jsc_value_is_number(length.get())) return std::nullopt;
  return static_cast<std::size_t>(jsc_value_to_double(length.get()));
}

void add_user_script(WebKitUserContentManager* content, const std::string& source) {
  // The script is injected into the top frame only, before any page script runs. The content
  // manager keeps its own reference, so the local one is dropped.
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace

// The page key stays fixed for the window's lifetime, while the scripts that carry it are re-added
// on every allowed navigation.
GtkShellWindow::GtkShellWindow(Token, const std::shared_ptr<GtkShell>& shell,
                               const context::WindowConfiguration& entry)
    : label_(entry.label),
      title_(entry.title),
      shell_(shell),
      dispatcher_(shell->dispatcher()),
      page_key_(random_page_key()) {}

GtkShellWindow::~GtkShellWindow() = default;

Result<std::shared_ptr<GtkShellWindow>> GtkShellWindow::create(
    const std::shared_ptr<GtkShell>& shell, const context::WindowConfiguration& entry) {
  // Content protection is refused before any GTK object exists, so the failure leaves nothing to
  // clean up.
  if (entry.contentProtected) return make_error(std::string(kContentProtectionText));
  auto window = std::make_shared<GtkShellWindow>(Token{}, shell, entry);
  // A failed build returns its error, and the half-made window is released with its last shared
  // pointer.
  if (auto built = window->build(entry); !built) return make_error(built.error());
  return window;
}

Result<void> GtkShellWindow::build(const context::WindowConfiguration& entry) {
  auto shell = shell_.lock();
  if (!shell) return make_error("the shell has ended");

  // The content manager, its "tavik" reply handler and the page scripts exist before the view, so
  // the first document already gets the bootstrap.
  content_ = glib::adopt_gobject(webkit_user_content_manager_new());
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(content_.get(),
                                                                              "tavik", nullptr))
    return make_error("could not register the page bridge");
  // The signal's detail must match the handler name registered just above, or messages never reach
  // on_script_message.
  g_signal_connect(content_.get(), "script-message-with-reply-received::tavik",
                   G_CALLBACK(&GtkShellWindow::on_script_message), this);
  refresh_page_scripts();

  const auto settings = glib::adopt_gobject(webkit_settings_new());
  webkit_settings_set_javascript_can_access_clipboard(settings.get(), TRUE);
#ifdef NDEBUG
  webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
#else
  webkit_settings_set_enable_developer_extras(settings.get(), entry.devtools.value_or(false));
#endif
  // Only the presence of the variable matters, not its value.
  if (g_getenv(platform::kPageConsoleVariable) != nullptr)
    webkit_settings_set_enable_write_console_messages_to_stdout(settings.get(), TRUE);
  apply_one_page_settings(settings.get(), shell->automation());

  // A window opened while another is still open (the switch between the two) shares its
  // web process instead of starting one more. A related view brings its web context and
  // its automation along, and WebKit refuses them when given as well.
  WebKitWebContext* web_context = shell->web_context(entry.incognito);
  WebKitWebView* related = shell->current_web_view();
  if (related != nullptr && webkit_web_view_get_context(related) != web_context) related = nullptr;
  GtkWidget* view =
      related != nullptr
          ? GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager",
                                    content_.get(), "settings", settings.get(), nullptr))
          : GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager",
                                    content_.get(), "settings", settings.get(), "is-controlled-by-automation",
                                    shell->automation() ? TRUE : FALSE, nullptr));
  // The new view is floating. Sinking it gives web_view_ a strong reference of its own, which
  // keeps the view alive until on_destroy resets it.
  web_view_ = glib::adopt_gobject(WEBKIT_WEB_VIEW(g_object_ref_sink(view)));

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // gtk_window_new's top-level belongs to GTK, and window_ takes an extra reference so the pointer
  // stays valid while this object uses it.
  window_ = glib::retain_gobject(window);
  GtkWindow* gwin = GTK_WINDOW(window);
  gtk_window_set_title(gwin, entry.title.c_str());
  gtk_window_set_decorated(gwin, entry.decorations ? TRUE : FALSE);
  // The entry's values are cached here because state() and apply_functions_hint read them from
  // these fields.
  decorated_ = entry.decorations;
  gtk_window_set_deletable(gwin, entry.closable ? TRUE : FALSE);
  closable_ = entry.closable;
  maximizable_ = entry.maximizable;
  minimizable_ = entry.minimizable;
  resizable_ = entry.resizable;

  const int width = static_cast<int>(entry.width);
  const int height = static_cast<int>(entry.height);
  gtk_window_set_default_size(gwin, width, height);
  // A window that cannot be resized also asks for exactly that size on the view, so the content
  // keeps it.
  if (!entry.resizable) gtk_widget_set_size_request(view, width, height);
  gtk_window_set_resizable(gwin, entry.resizable ? TRUE : FALSE);

  // Transparency takes three things: an RGBA visual where the screen offers one, a window that
  // paints its own background, and a fully clear page background.
  if (entry.transparent) {
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window)))
      gtk_widget_set_visual(window, visual);
    gtk_widget_set_app_paintable(window, TRUE);
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(web_view_.get(), &clear);
  }
  if (auto icon = icon_pixbuf(shell->context().default_window_icon))
    gtk_window_set_icon(gwin, icon.get());
  if (entry.skipTaskbar) {
    gtk_window_set_skip_taskbar_hint(gwin, TRUE);
    gtk_window_set_skip_pager_hint(gwin, TRUE);
  }
  always_on_top_ = entry.alwaysOnTop;
  if (entry.alwaysOnTop) gtk_window_set_keep_above(gwin, TRUE);
  if (entry.alwaysOnBottom) gtk_window_set_keep_below(gwin, TRUE);
  if (entry.visibleOnAllWorkspaces) gtk_window_stick(gwin);
  if (!entry.focusable) gtk_window_set_accept_focus(gwin, FALSE);
  if (!entry.focus) gtk_window_set_focus_on_map(gwin, FALSE);
  if (entry.center) gtk_window_set_position(gwin, GTK_WIN_POS_CENTER);
  if (entry.maximized) gtk_window_maximize(gwin);
  if (entry.fullscreen) gtk_window_fullscreen(gwin);

  gtk_container_add(GTK_CONTAINER(window), view);

  // Every handler receives this raw pointer, and on_destroy disconnects all of them by that
  // pointer.
  g_signal_connect(window, "destroy", G_CALLBACK(&GtkShellWindow::on_destroy), this);
  g_signal_connect(window, "realize", G_CALLBACK(&GtkShellWindow::on_realize), this);
  g_signal_connect(window, "window-state-event", G_CALLBACK(&GtkShellWindow::on_window_state),
                   this);
  g_signal_connect(view, "button-press-event", G_CALLBACK(&GtkShellWindow::on_button_press),
                   this);
  g_signal_connect(view, "decide-policy", G_CALLBACK(&GtkShellWindow::on_decide_policy), this);
  g_signal_connect(view, "create", G_CALLBACK(&GtkShellWindow::on_create), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(&GtkShellWindow::on_load_changed), this);
  g_signal_connect(view, "close", G_CALLBACK(&GtkShellWindow::on_web_view_close), this);
  g_signal_connect(view, "permission-request",
                   G_CALLBACK(&GtkShellWindow::on_permission_request), this);
  g_signal_connect(view, "script-dialog", G_CALLBACK(&GtkShellWindow::on_script_dialog), this);
  g_signal_connect(view, "web-process-terminated",
                   G_CALLBACK(&GtkShellWindow::on_web_process_terminated), this);

  // The load starts before the window is shown, so a visible window maps with its page already
  // requested.
  webkit_web_view_load_uri(web_view_.get(), page_address_for_entry(entry.url).c_str());

  if (entry.visible) {
    gtk_widget_show_all(window);
    if (entry.focus) gtk_window_present(gwin);
  } else {
    // The window itself stays hidden, and only the view inside it is marked visible.
    gtk_widget_show(view);
  }
  return {};
}

void GtkShellWindow::refresh_page_scripts() {
  // Does nothing once the shell has ended or after on_destroy has released the content manager.
  auto shell = shell_.lock();
  if (!shell || !content_) return;
  // All scripts are replaced rather than appended, so each document gets exactly the set the shell
  // returns now for this label and key.
  webkit_user_content_manager_remove_all_scripts(content_.get());
  for (const auto& script : shell->page_scripts(label_, page_key_))
    add_user_script(content_.get(), script);
}

std::string GtkShellWindow::debug_description() const {
  // Reads only the label, the title and the atomic alive_ flag, so it touches no GTK object.
  return "Window { label: \"" + label_ + "\", title: \"" + title_ + "\", open: " +
         (alive_.load() ? "true" : "false") + " }";
}

Error GtkShellWindow::gone() const {
  return make_error("window " + label_ + " is closed");
}

Result<void> GtkShellWindow::show() {
  return on_main([](GtkShellWindow& w) -> Result<void> {
    gtk_widget_show_all(w.window_.get());
    return {};
  });
}

Result<void> GtkShellWindow::hide() {
  return on_main([](GtkShellWindow& w) -> Result<void> {
    gtk_widget_hide(w.window_.get());
    return {};
  });
}

Result<void> GtkShellWindow::set_focus() {
  return on_main([](GtkShellWindow& w) -> Result<void> {
    gtk_window_present(GTK_WINDOW(w.window_.get()));
    gtk_widget_grab_focus(GTK_WIDGET(w.web_view_.get()));
    return {};
  });
}

Result<void> GtkShellWindow::close() {
  return on_main([](GtkShellWindow& w) -> Result<void> {
    // The same request a user's close makes; nothing intercepts it, so the window goes.
    gtk_window_close(GTK_WINDOW(w.window_.get()));
    return {};
  });
}

Result<void> GtkShellWindow::set_content_protected(bool enabled) {
  // Unlike the other operations, this checks alive_ directly and does not go through on_main.
  // Disabling always succeeds on a live window.
  if (!alive_.load()) return gone();
  // X11 offers no way to keep a window out of screen capture; say so rather than pretend.
  if (enabled) return make_error(std::string(kContentProtectionText));
  return {};
}

Result<void> GtkShellWindow::set_skip_taskbar(bool skip) {
  return on_main([skip](GtkShellWindow& w) -> Result<void> {
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(w.window_.get()), skip ? TRUE : FALSE);
    gtk_window_set_skip_pager_hint(GTK_WINDOW(w.window_.get()), skip ? TRUE : FALSE);
    return {};
  });
}

Result<void> GtkShellWindow::set_always_on_top(bool on_top) {
  return on_main([on_top](GtkShellWindow& w) -> Result<void> {
    gtk_window_set_keep_above(GTK_WINDOW(w.window_.get()), on_top ? TRUE : FALSE);
    // Cached so that state() reports what was last requested.
    w.always_on_top_ = on_top;
    return {};
  });
}

Result<void> GtkShellWindow::set_minimizable(bool minimizable) {
  return on_main([minimizable](GtkShellWindow& w) -> Result<void> {
    w.minimizable_ = minimizable;
    // The new flag reaches the window manager through the functions hint, and while it is false
    // on_window_state also undoes any minimise.
    w.apply_functions_hint();
    return {};
  });
}

Result<bool> GtkShellWindow::is_minimizable() {
  return on_main<bool>([](GtkShellWindow& w) -> Result<bool> { return w.minimizable_; });
}

Result<void> GtkShellWindow::minimize() {
  return on_main([](GtkShellWindow& w) -> Result<void> {
    // Refused at once, without asking the window manager, when the window is marked as not
    // minimizable.
    if (!w.minimizable_) return make_error("window " + w.label_ + " cannot be minimized");
    gtk_window_iconify(GTK_WINDOW(w.window_.get()));
    return {};
  });
}

Result<void> GtkShellWindow::maximize() {
  return on_main([](GtkShellWindow& w) -> Result<void> {
    if (!w.maximizable_) return make_error("window " + w.label_ + " cannot be maximized");
    gtk_window_maximize(GTK_WINDOW(w.window_.get()));
    return {};
  });
}

Result<void> GtkShellWindow::unmaximize() {
  return on_main([](GtkShellWindow& w) -> Result<void> {
    gtk_window_unmaximize(GTK_WINDOW(w.window_.get()));
    return {};
  });
}

Result<void> GtkShellWindow::toggle_maximize() {
  return on_main([](GtkShellWindow& w) -> Result<void> {
    GtkWindow* window = GTK_WINDOW(w.window_.get());
    // Restoring a maximised window is always allowed; only maximising honours maximizable_.
    if (gtk_window_is_maximized(window)) {
      gtk_window_unmaximize(window);
    } else {
      if (!w.maximizable_) return make_error("window " + w.label_ + " cannot be maximized");
      gtk_window_maximize(window);
    }
    return {};
  });
}

Result<void> GtkShellWindow::start_dragging() {
  return on_main([](GtkShellWindow& w) -> Result<void> {
    GdkDisplay* display = gtk_widget_get_display(w.window_.get());
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    // The position of the last press is the fallback when the seat has no pointer. The button and
    // timestamp always come from that press, as on_button_press recorded it.
    int x = static_cast<int>(w.last_press_root_x_);
    int y = static_cast<int>(w.last_press_root_y_);
    if (pointer != nullptr) gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(GTK_WINDOW(w.window_.get()), static_cast<gint>(w.last_press_button_),
                               x, y, w.last_press_time_);
    return {};
  });
}

Result<WindowState> GtkShellWindow::state() {
  return on_main<WindowState>([](GtkShellWindow& w) -> Result<WindowState> {
    WindowState state;
    GtkWindow* window = GTK_WINDOW(w.window_.get());
    // gtk_window_get_title can return null, which is read as an empty title.
    state.title = gtk_window_get_title(window) ? gtk_window_get_title(window) : "";
    state.visible = gtk_widget_get_visible(w.window_.get());
    state.focused = gtk_window_is_active(window);
    state.maximized = gtk_window_is_maximized(window);
    // Minimised and fullscreen come from the last window-state event cached in window_state_, so
    // both read false before the first event arrives.
    state.minimized = (w.window_state_ & GDK_WINDOW_STATE_ICONIFIED) != 0;
    state.fullscreen = (w.window_state_ & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    state.decorated = w.decorated_;
    state.resizable = w.resizable_;
    state.maximizable = w.maximizable_;
    state.minimizable = w.minimizable_;
    state.closable = w.closable_;
    state.always_on_top = w.always_on_top_;
    gtk_window_get_size(window, &state.inner_width, &state.inner_height);
    // The outer size starts as the inner size and is replaced by the frame extents once the window
    // has a GdkWindow, that is, after it is realized.
    state.outer_width = state.inner_width;
    state.outer_height = state.inner_height;
    if (GdkWindow* gdk = gtk_widget_get_window(w.window_.get())) {
      GdkRectangle frame{};
      gdk_window_get_frame_extents(gdk, &frame);
      state.outer_width = frame.width;
      state.outer_height = frame.height;
    }
    state.scale_factor = gtk_widget_get_scale_factor(w.window_.get());
    return state;
  });
}

void GtkShellWindow::evaluate_script(const std::string& script) {
  // Fire and forget: there is no callback, so neither a result nor an error reaches the caller.
  // Nothing happens once the view is released.
  if (!web_view_) return;
  webkit_web_view_evaluate_javascript(web_view_.get(), script.c_str(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

void GtkShellWindow::destroy_now() {
  // gtk_widget_destroy emits "destroy" at once, so on_destroy runs before this returns.
  if (window_) gtk_widget_destroy(window_.get());
}

void GtkShellWindow::apply_functions_hint() {
  if (!window_) return;
  GdkWindow* gdk = gtk_widget_get_window(window_.get());
  if (gdk == nullptr) return;  // applied again on realize
  // Move is always granted. A window that is resizable and closable but neither minimizable nor
  // maximizable gets MOVE | RESIZE | CLOSE.
  int functions = GDK_FUNC_MOVE;
  if (resizable_) functions |= GDK_FUNC_RESIZE;
  if (minimizable_) functions |= GDK_FUNC_MINIMIZE;
  if (maximizable_) functions |= GDK_FUNC_MAXIMIZE;
  if (closable_) functions |= GDK_FUNC_CLOSE;
  gdk_window_set_functions(gdk, static_cast<GdkWMFunction>(functions));
}

// --- signals ---------------------------------------------------------------------

void GtkShellWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  const auto keep = w->shared_from_this();  // the shell's reference goes below
  // alive_ turns false before anything is released, so debug_description and set_content_protected
  // see the window as closed from here on.
  w->alive_.store(false);
  // Handlers are disconnected before the objects are reset, so no signal can reach this object
  // through a released view, content manager or window.
  if (w->web_view_) g_signal_handlers_disconnect_by_data(w->web_view_.get(), w);
  if (w->content_) {
    g_signal_handlers_disconnect_by_data(w->content_.get(), w);
    // Unregistering the "tavik" handler stops the content manager from delivering further page
    // messages to this window.
    webkit_user_content_manager_unregister_script_message_handler(w->content_.get(), "tavik");
  }
  if (w->window_) g_signal_handlers_disconnect_by_data(w->window_.get(), w);
  w->web_view_.reset();
  w->content_.reset();
  w->window_.reset();
  // The shell drops the window from its directory last; keep holds this object alive until the
  // handler returns.
  if (auto shell = w->shell_.lock()) shell->window_destroyed(w->label_);
}

void GtkShellWindow::on_realize(GtkWidget*, gpointer self) {
  static_cast<GtkShellWindow*>(self)->apply_functions_hint();
}

gboolean GtkShellWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  // Every state change is cached, because state() reads minimised and fullscreen from here.
  w->window_state_ = event->new_window_state;
  const bool iconified = (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) &&
                         (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED);
  // A window that may not be minimised comes straight back, whoever asked.
  if (iconified && !w->minimizable_ && w->window_) gtk_window_deiconify(GTK_WINDOW(w->window_.get()));
  // FALSE lets GTK's other handlers see the event as well.
  return FALSE;
}

gboolean GtkShellWindow::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  w->last_press_time_ = event->time;
  w->last_press_button_ = event->button;
  w->last_press_root_x_ = event->x_root;
  w->last_press_root_y_ = event->y_root;
  return FALSE;  // the page gets the press as usual
}

gboolean GtkShellWindow::on_script_message(WebKitUserContentManager*, JSCValue* value,
                                           WebKitScriptMessageReply* reply, gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  // The responder exists before any check, so every refusal below still answers the page's pending
  // invoke.
  auto responder =
      std::make_shared<ScriptReplyResponder>(w->dispatcher_, reply, jsc_value_get_context(value));
  auto shell = w->shell_.lock();
  if (!shell || !w->web_view_) {
    responder->reject("the window is closing");
    // TRUE tells WebKit that the message is handled and that a reply is owed. The responder gives
    // it now, or after dispatch.
    return TRUE;
  }
  // Judge the sender by the web view's own address, never by what the message says.
  const char* uri = webkit_web_view_get_uri(w->web_view_.get());
  // The checks run from cheapest to costliest: the view's address, that the payload is a string,
  // its length, decoding, then the page key.
  if (uri == nullptr || !is_app_origin(uri) || !jsc_value_is_string(value)) {
    responder->reject(std::string(kNotFromAppText));
    return TRUE;
  }
  // An oversized request is refused before it is even copied out of the script engine.
  const auto length = script_string_length(value);
  if (auto fits = check_request_size(length.value_or(0)); !fits) {
    responder->reject(fits.error());
    return TRUE;
  }
  const glib::GCharPtr text(jsc_value_to_string(value));
  auto decoded = decode_bridge_request(text ? text.get() : "");
  if (!decoded) {
    responder->reject(decoded.error());
    return TRUE;
  }
  // The key from the bootstrap ties the request to this window's own scripts. A mismatch gets the
  // same text as a foreign origin.
  if (decoded->page_key != w->page_key_) {
    responder->reject(std::string(kNotFromAppText));
    return TRUE;
  }

  platform::CommandRequest request;
  request.name = std::move(decoded->cmd);
  request.args = std::move(decoded->args);
  request.window_label = w->label_;
  // Each window holds one web view, so its label also names the view.
  request.webview_label = w->label_;
  request.responder = responder;
  // The factory captures the window weakly, together with the page generation current when the
  // request arrived. on_load_changed and on_web_process_terminated advance that generation, so
  // channels made for an earlier page can be told apart.
  request.channel_from_arg = [weak = w->weak_from_this(), dispatcher = w->dispatcher_,
                              generation = w->page_generation_.load()](
                                 const Json& arg) -> std::shared_ptr<platform::EventChannel> {
    const auto id = channel_id_from_arg(arg);
    if (!id) return nullptr;
    return std::make_shared<PageChannel>(weak, dispatcher, *id, generation);
  };
  shell->dispatch(std::move(request));
  return TRUE;
}

gboolean GtkShellWindow::on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                          WebKitPolicyDecisionType type, gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  // Response decisions and every other kind are left to WebKit's default by returning FALSE.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string address = uri != nullptr ? uri : "";
  const auto verdict = classify_navigation(address);

  // Only top-level navigations to allowed addresses load. An allowed address in a new-window
  // request falls through, is logged as refused and is ignored.
  if (verdict == NavigationVerdict::Allow && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    // A new document of ours is about to start: give it fresh page globals.
    w->refresh_page_scripts();
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // A file the page saves (a link it made to a blob: of its own, clicked by the user) is
  // downloaded, never shown in place of the page. WebKit does not say here which frame
  // asked, so a frame must fail one of these: a sandboxed frame's blobs are of no
  // origin, and a frame that loads or sends the window somewhere on its own has no click.
  const char* page = webkit_web_view_get_uri(view);
  if (verdict == NavigationVerdict::Refuse && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      is_page_download_address(address) && webkit_navigation_action_is_user_gesture(action) &&
      page != nullptr && is_app_origin(page)) {
    webkit_policy_decision_download(decision);
    return TRUE;
  }
  auto shell = w->shell_.lock();
  // External addresses need a user gesture. A click on an https link opens it in the default
  // handler, while the same address loaded by a script is refused and logged.
  if (verdict == NavigationVerdict::OpenExternally && webkit_navigation_action_is_user_gesture(action)) {
    // The system's default handler, through GIO: no command line is ever built.
    g_app_info_launch_default_for_uri_async(address.c_str(), nullptr, nullptr, nullptr, nullptr);
    if (shell) shell->logger().info(kWindowTarget, "opened " + origin_of(address) + " outside the window");
  } else if (shell) {
    // Logs carry only origin_of the address, never its path or query.
    shell->logger().log(platform::LogLevel::Warn, kWindowTarget,
                        "refused navigation of window " + w->label_ + " to " + origin_of(address));
  }
  // Every path that reaches here, external or refused, keeps the view on its current page.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

GtkWidget* GtkShellWindow::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;  // pages never open windows of their own
}

void GtkShellWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  // A committed load is a new page: channels of the old one stop delivering.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<GtkShellWindow*>(self)->page_generation_++;
}

void GtkShellWindow::on_web_view_close(WebKitWebView*, gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  // A page's window.close() ends in the same gtk_window_close that a user's close makes.
  if (w->window_) gtk_window_close(GTK_WINDOW(w->window_.get()));
}

gboolean GtkShellWindow::on_permission_request(WebKitWebView* view,
                                               WebKitPermissionRequest* request, gpointer) {
  const char* uri = webkit_web_view_get_uri(view);
  // Only clipboard access from the application's origin is granted; every other permission, and
  // clipboard access from anywhere else, is denied.
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request) && uri != nullptr && is_app_origin(uri))
    webkit_permission_request_allow(request);
  else
    webkit_permission_request_deny(request);
  return TRUE;
}

gboolean GtkShellWindow::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog,
                                          gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  // Once the window is gone, FALSE leaves the dialog to WebKit's default handling; otherwise
  // show_script_dialog's answer decides.
  if (!w->window_) return FALSE;
  return platform::show_script_dialog(dialog, GTK_WINDOW(w->window_.get())) ? TRUE : FALSE;
}

gboolean GtkShellWindow::on_web_process_terminated(WebKitWebView* view,
                                                   WebKitWebProcessTerminationReason, gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  if (auto shell = w->shell_.lock())
    shell->logger().log(platform::LogLevel::Error, kWindowTarget,
                        "the page of window " + w->label_ + " stopped; reloading it");
  // The generation moves on before the reload, so channels of the lost page stop delivering to the
  // reloaded one.
  w->page_generation_++;
  webkit_web_view_reload(view);
  return TRUE;
}

}  // namespace tavik::shell
