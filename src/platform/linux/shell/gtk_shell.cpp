/*
 * Implements the GTK/WebKit shell. GtkShell owns the web contexts, the live windows keyed by
 * label, two task pools, a main-thread dispatcher and lazily opened stores. It routes each page
 * command either to a plugin, after a permission check, or to the program's invoke handler.
 * Windows are built on the main thread through GtkWindowBuilder, recorded in windows_ and
 * creation_order_, and dropped by window_destroyed, which ends the GTK loop when the last one
 * goes. Pages come from the application's assets through the app scheme registered on every web
 * context, and shutdown tears down in a fixed order.
 */
#include "platform/linux/shell/gtk_shell.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/linux/shell/command_route.h"
#include "platform/linux/shell/data_dirs.h"
#include "platform/linux/shell/download_handler.h"
#include "platform/linux/shell/origin.h"
#include "context/asset_resolver.h"
#include "platform/linux/shell/page_scripts.h"
#include "platform/linux/shell/shell_window.h"
#include "platform/linux/shell/web_view_settings.h"

#include "platform/store/store_registry.h"

namespace tavik::shell {
namespace {

constexpr std::string_view kShellTarget = "tavik_shell";
constexpr std::string_view kShellVersion = "0.1.0";

// Builds a window from a copy of its entry; the build runs on the main thread.
class GtkWindowBuilder final : public platform::WindowBuilder {
 public:
  GtkWindowBuilder(std::weak_ptr<GtkShell> shell, context::WindowConfiguration entry)
      : shell_(std::move(shell)), entry_(std::move(entry)) {}

  // The builder keeps only a weak reference, so a builder held after the shell is gone answers an
  // error instead of keeping the shell alive.
  Result<std::shared_ptr<platform::Window>> build() override {
    auto shell = shell_.lock();
    if (!shell) return make_error("the shell has ended");
    // The dispatcher runs build_window on the main thread; the task holds a copy of the entry and
    // a strong reference to the shell.
    return shell->dispatcher()->call<std::shared_ptr<platform::Window>>(
        [shell, entry = entry_] { return shell->build_window(entry); });
  }

 private:
  std::weak_ptr<GtkShell> shell_;
  context::WindowConfiguration entry_;
};

std::size_t pool_size() {
  // hardware_concurrency answers 0 when unknown, which the clamp raises to 2; large machines are
  // capped, e.g. 16 threads give 8.
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 8);
}

#ifdef TAVIK_AUTOMATION_MODE
// Test builds only: the page's fake services on 127.0.0.1 present a throw-away
// self-signed certificate, named by TAVIK_TEST_TLS_CERT. Release builds trust only the
// system store.
void trust_test_certificate(WebKitWebContext* ctx, platform::Logger& logger) {
  const char* file = g_getenv("TAVIK_TEST_TLS_CERT");
  // An unset or empty variable leaves the context with only the system trust store.
  if (file == nullptr || *file == '\0') return;
  GError* raw_error = nullptr;
  auto certificate = glib::adopt_gobject(g_tls_certificate_new_from_file(file, &raw_error));
  const glib::GErrorPtr error(raw_error);
  if (!certificate) {
    logger.log(platform::LogLevel::Error, kShellTarget,
               std::string("TAVIK_TEST_TLS_CERT cannot be loaded: ") +
                   (error ? error.get()->message : "unknown error"));
    return;
  }
  webkit_web_context_allow_tls_certificate_for_host(ctx, certificate.get(), "127.0.0.1");
}
#endif

}  // namespace

std::shared_ptr<GtkShell> GtkShell::create(context::ApplicationContext context, ShellConfig config) {
  // Shells exist only inside a shared_ptr, which weak_from_this and shared_from_this in the other
  // methods depend on.
  return std::make_shared<GtkShell>(Token{}, std::move(context), std::move(config));
}

GtkShell::GtkShell(Token, context::ApplicationContext context, ShellConfig config)
    : context_(std::move(context)),
      config_(std::move(config)),
      logger_(config_.logger),
      builtins_("tavik-shell " + std::string(kShellVersion) + " (WebKitGTK " +
                std::to_string(webkit_get_major_version()) + "." +
                std::to_string(webkit_get_minor_version()) + ")"),
      dispatcher_(MainDispatcher::create()),
      pool_(pool_size()) {}

GtkShell::~GtkShell() = default;

Result<void> GtkShell::start() {
  // The persistent context is made here; the ephemeral one is made only on demand in web_context.
  web_context_ = make_web_context(false);
#ifdef TAVIK_AUTOMATION_MODE
  if (started_by_webdriver()) {
    automation_ = true;
    webkit_web_context_set_automation_allowed(web_context_.get(), TRUE);
    g_signal_connect(web_context_.get(), "automation-started",
                     G_CALLBACK(&GtkShell::on_automation_started), this);
  }
#endif
  // The hook runs from the loop, on the main thread, before any window exists.
  dispatcher_->post([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self || !self->config_.setup) return;
    try {
      self->config_.setup(self);
    } catch (const std::exception& e) {
      self->logger_->log(platform::LogLevel::Error, kShellTarget, std::string("setup failed: ") + e.what());
    }
  });
  return {};
}

void GtkShell::shutdown() {
  // ended_ makes shutdown run once; build_window and window_destroyed also read it.
  if (ended_) return;
  ended_ = true;
  // Cancel first: the program's long tasks end while the rest is closed. A store task
  // waiting on the keyring (an unlock prompt left open) is given up with nothing written.
  quitting_.request_stop();
  if (config_.on_exit) {
    try {
      config_.on_exit();
    } catch (const std::exception& e) {
      logger_->log(platform::LogLevel::Error, kShellTarget, std::string("exit hook failed: ") + e.what());
    }
  }
  // Windows are copied out under the lock and destroyed outside it, so the lock is not held while
  // destroy_now runs; window_destroyed takes the same lock.
  std::vector<std::shared_ptr<GtkShellWindow>> left;
  {
    std::lock_guard lock(windows_mutex_);
    for (auto& [label, window] : windows_) left.push_back(window);
  }
  for (auto& window : left) window->destroy_now();
  left.clear();
  // A task waiting for the main thread is answered with an error, so it can end.
  dispatcher_->close();
  // Then join: the tasks' threads end, and the queued tasks, which hold this shell, go.
  pool_.stop();
  blocking_.stop();
  // The handlers, plugins and state the program gave are released here, with whatever
  // threads they own, rather than whenever the last holder of the shell lets go.
  {
    // After the swap config_ is empty, so later calls find no hooks, plugins or handler.
    ShellConfig released;
    std::swap(released, config_);
  }
  // Removes only signal handlers connected with this shell as their data on the persistent
  // context, such as the automation-started handler.
  if (web_context_) g_signal_handlers_disconnect_by_data(web_context_.get(), this);
  web_context_.reset();
  ephemeral_context_.reset();
}

std::shared_ptr<platform::Window> GtkShell::get_window(std::string_view label) {
  std::lock_guard lock(windows_mutex_);
  const auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

std::vector<std::string> GtkShell::window_labels() {
  std::lock_guard lock(windows_mutex_);
  std::vector<std::string> labels;
  for (const auto& [label, window] : windows_) labels.push_back(label);
  return labels;
}

Result<std::unique_ptr<platform::WindowBuilder>> GtkShell::window_builder(
    const context::WindowConfiguration& entry) {
  if (entry.label.empty()) return make_error("a window needs a label");
  std::unique_ptr<platform::WindowBuilder> builder =
      std::make_unique<GtkWindowBuilder>(weak_from_this(), entry);
  return builder;
}

Result<std::shared_ptr<platform::Window>> GtkShell::build_window(
    const context::WindowConfiguration& entry) {
  if (ended_) return make_error("the shell has ended");
  // Labels are unique: a second window under a live label is refused.
  if (get_window(entry.label)) return make_error("a window labelled " + entry.label + " already exists");
  auto window = GtkShellWindow::create(shared_from_this(), entry);
  if (!window) return make_error(window.error());
  {
    std::lock_guard lock(windows_mutex_);
    windows_.emplace(entry.label, window.value());
  }
  // creation_order_ lists labels oldest first, for current_web_view to search from the newest.
  creation_order_.push_back(entry.label);
  // had_window_ stays true after windows close, so window_destroyed ends the loop only once some
  // window has existed.
  had_window_ = true;
  return std::shared_ptr<platform::Window>(window.value());
}

void GtkShell::window_destroyed(const std::string& label) {
  bool none_left = false;
  {
    std::lock_guard lock(windows_mutex_);
    windows_.erase(label);
    none_left = windows_.empty();
  }
  // std::erase removes every entry equal to the label.
  std::erase(creation_order_, label);
  // The loop ends with the last window, but never before a first one existed.
  if (none_left && had_window_ && !ended_) gtk_main_quit();
}

WebKitWebView* GtkShell::current_web_view() {
  // Walks newest to oldest and answers the latest window that has a web view; e.g. after "main"
  // then "about", both with views, it answers about's view. The lock is taken anew for each label.
  for (auto it = creation_order_.rbegin(); it != creation_order_.rend(); ++it) {
    std::lock_guard lock(windows_mutex_);
    const auto found = windows_.find(*it);
    if (found != windows_.end() && found->second->web_view() != nullptr)
      return found->second->web_view();
  }
  return nullptr;
}

Result<std::filesystem::path> GtkShell::app_data_dir() {
  // The environment is read with std::getenv here, while the download folder uses g_getenv.
  return private_app_data_dir(context_.config.identifier, [](const char* name) { return std::getenv(name); },
                              store::standard_error_notice());
}

Result<std::shared_ptr<platform::KeyValueStore>> GtkShell::store(std::string_view name) {
  std::lock_guard lock(store_mutex_);
  // The registry is built on first use, under store_mutex_, with a protector tied to the quit
  // token, so shutdown's request_stop reaches store tasks. When the folder cannot be found nothing
  // is cached, and a later call tries again.
  if (!stores_) {
    auto dir = app_data_dir();
    if (!dir) return make_error(dir.error());
    stores_ = std::make_unique<store::StoreRegistry>(*dir, store::make_default_protector(*dir, quitting_.get_token()));
  }
  return stores_->open(name);
}

void GtkShell::spawn(std::function<void()> task) { pool_.spawn(std::move(task)); }

std::future<void> GtkShell::spawn_blocking(std::function<void()> task) {
  return blocking_.spawn(std::move(task));
}

void GtkShell::run_on_main(std::function<void()> work) { dispatcher_->post(std::move(work)); }

std::vector<std::string> GtkShell::page_scripts(const std::string& label, const std::string& page_key) {
  BootstrapConfig bootstrap;
  bootstrap.window_label = label;
  bootstrap.webview_label = label;
  bootstrap.page_key = page_key;
  if (config_.page_globals) {
    try {
      // A page_globals hook that throws is logged, and the page gets a bootstrap without settings.
      bootstrap.settings = config_.page_globals();
    } catch (const std::exception& e) {
      logger_->log(platform::LogLevel::Error, kShellTarget, std::string("page globals failed: ") + e.what());
    }
  }
  // Scripts run in this order: the bootstrap, then each plugin's non-empty init script in plugin
  // order, then the drag-region script.
  std::vector<std::string> scripts{bootstrap_script(bootstrap)};
  for (const auto& plugin : config_.plugins)
    if (auto script = plugin->init_script(); !script.empty()) scripts.push_back(std::move(script));
  scripts.push_back(drag_region_script());
  return scripts;
}

void GtkShell::dispatch(platform::CommandRequest request) {
  // The responder and the name are copied first, because handlers receive the request by reference
  // and the catch block still needs both.
  const auto responder = request.responder;
  const std::string name = request.name;
  try {
    auto self = shared_from_this();
    if (is_plugin_request(name)) {
      auto route = authorize_plugin_command(name, context_.permissions, request.window_label,
                                            request.webview_label);
      if (!route) return responder->reject(route.error());
      // Program plugins are searched before the built-ins, and the first matching name wins, so a
      // program plugin named like a built-in takes its commands.
      for (const auto& plugin : config_.plugins)
        if (plugin->name() == route->plugin) return plugin->handle(route->command, request, self);
      if (builtins_.provides(route->plugin))
        return builtins_.handle(route->plugin, route->command, request, self);
      return responder->reject(not_found_text(name));
    }
    // A missing invoke handler, or one answering false, gives "not found".
    if (!config_.invoke_handler || !config_.invoke_handler(request, self))
      responder->reject(not_found_text(name));
  } catch (const std::exception& e) {
    // Any exception from a handler becomes a rejection naming the command, e.g. "Command greet
    // failed: " followed by its message.
    responder->reject("Command " + name + " failed: " + e.what());
  }
}

WebKitWebContext* GtkShell::web_context(bool ephemeral) {
  if (!ephemeral) return web_context_.get();
  // The ephemeral context is made once, on first request, and then reused.
  if (!ephemeral_context_) ephemeral_context_ = make_web_context(true);
  return ephemeral_context_.get();
}

glib::GObjectPtr<WebKitWebContext> GtkShell::make_web_context(bool ephemeral) {
  glib::GObjectPtr<WebKitWebContext> ctx;
  if (ephemeral) {
    ctx = glib::adopt_gobject(webkit_web_context_new_ephemeral());
  } else {
    // Web storage lives beside the application's other per-user data.
    auto data = app_data_dir();
    const std::string identifier = context_.config.identifier;
    // The cache sits under the user's cache folder, as <cache>/<identifier>/webview.
    const auto cache = std::filesystem::path(g_get_user_cache_dir()) / identifier / "webview";
    auto manager = glib::adopt_gobject(webkit_website_data_manager_new(
        "base-data-directory", data ? (data.value() / "webview").c_str() : nullptr,
        "base-cache-directory", cache.c_str(), nullptr));
    ctx = glib::adopt_gobject(WEBKIT_WEB_CONTEXT(
        g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager.get(), nullptr)));
  }
  webkit_web_context_set_cache_model(ctx.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // Every context serves the app scheme through this shell. The scheme is registered as secure and
  // CORS-enabled, so its pages count as a secure origin and their cross-origin requests to it go
  // through CORS.
  webkit_web_context_register_uri_scheme(ctx.get(), std::string(kAppScheme).c_str(),
                                         &GtkShell::on_scheme_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(ctx.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(kAppScheme).c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security,
                                                              std::string(kAppScheme).c_str());
  // Every context, the ephemeral one included, gets the download rules.
  handle_page_downloads(ctx.get(), logger_);
#ifdef TAVIK_AUTOMATION_MODE
  trust_test_certificate(ctx.get(), *logger_);
#endif
  return ctx;
}

void GtkShell::on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
  static_cast<GtkShell*>(self)->serve(request);
}

void GtkShell::serve(WebKitURISchemeRequest* request) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  // Requests outside the app origin, or made when there are no assets, end with a not-found error.
  if (uri == nullptr || !is_app_origin(uri) || context_.assets == nullptr) {
    const glib::GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "unknown address"));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  // A request with no path is served as "/".
  auto page = context::serve_asset(*context_.assets, path != nullptr ? path : "/");
  if (!page) {
    const std::string message = std::string("asset not found: ") + (path ? path : "/");
    const glib::GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message.c_str()));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  const auto size = static_cast<gint64>(page->bytes.size());
  // g_bytes_new copies the asset, so the response does not depend on page after this function; the
  // local reference is dropped once the stream holds its own.
  GBytes* bytes = g_bytes_new(page->bytes.data(), page->bytes.size());
  auto stream = glib::adopt_gobject(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  auto response = glib::adopt_gobject(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), page->mime_type.c_str());
  // The page's own fetch() sees only what the header list holds.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", page->mime_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

#ifdef TAVIK_AUTOMATION_MODE
void GtkShell::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                     gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, shell->context_.package_info.name.c_str());
  const auto& v = shell->context_.package_info.version;
  webkit_application_info_set_version(info, static_cast<guint64>(v.major),
                                      static_cast<guint64>(v.minor), static_cast<guint64>(v.patch));
  webkit_automation_session_set_application_info(session, info);
  // The info is unreffed once the session has been given it.
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(&GtkShell::on_create_web_view), self);
}

WebKitWebView* GtkShell::on_create_web_view(WebKitAutomationSession*, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  // The driver asks for a browsing context as soon as the session starts, maybe before
  // the application has opened its first window: let the loop run until it has.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (shell->current_web_view() == nullptr && !shell->ended_ &&
         std::chrono::steady_clock::now() < deadline) {
    // Handles one pending loop event without blocking; when none is pending it sleeps 5 ms so the
    // wait does not spin.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(5000);
  }
  // Answers null when the deadline passes or the shell ends before any window has a view.
  return shell->current_web_view();
}
#endif

}  // namespace tavik::shell
