#pragma once
// The application shell as the core sees it: windows with web views, the bridge that
// carries the page's commands and push channels, the key-value store, logging and the
// task pools. Backends live in platform/<os>/; tests use their own fakes.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "context/application_context.h"
#include "util/json.h"
#include "util/result.h"

namespace tavik::platform {

enum class LogLevel { Trace, Debug, Info, Warn, Error };

// Set (to anything), the web views print the page's console on standard error, which the
// core then passes on with tokens redacted.
inline constexpr const char* kPageConsoleVariable = "TAVIK_PAGE_CONSOLE";

class Logger {
 public:
  virtual ~Logger() = default;
  virtual void log(LogLevel level, std::string_view target, std::string_view message) = 0;
  void info(std::string_view target, std::string_view message) { log(LogLevel::Info, target, message); }
};

// A push channel that a page passed as a command argument. Thread-safe; messages reach
// the page in the order sent. Sending fails once the page is gone.
class EventChannel {
 public:
  virtual ~EventChannel() = default;
  virtual Result<void> send(const Json& message) = 0;
};

// Answers one command request. Only the first answer counts.
class Responder {
 public:
  virtual ~Responder() = default;
  virtual void resolve(Json value) = 0;
  virtual void reject(std::string error) = 0;
};

using Bytes = std::vector<std::uint8_t>;

struct CommandRequest {
  std::string name;
  // A JSON object of arguments, or raw bytes when the page sent a binary payload.
  std::variant<Json, Bytes> args = Json::object();
  std::string window_label;   // the calling window
  std::string webview_label;  // the calling web view
  std::shared_ptr<Responder> responder;
  // Turns an argument value into the page's channel, or nullptr when it is not a
  // channel reference of the calling page.
  std::function<std::shared_ptr<EventChannel>(const Json&)> channel_from_arg;
};

// A native window with its web view. Operations may be called from any thread; the
// backend carries them out on the main thread's event loop and reports the outcome.
class Window {
 public:
  virtual ~Window() = default;
  virtual std::string label() const = 0;
  virtual std::string debug_description() const = 0;
  virtual Result<void> show() = 0;
  virtual Result<void> hide() = 0;
  virtual Result<void> set_focus() = 0;
  // Asks the window to close, as a user's close request does; does not wait for it.
  virtual Result<void> close() = 0;
  virtual Result<void> set_content_protected(bool enabled) = 0;
  virtual Result<void> set_skip_taskbar(bool skip) = 0;
  virtual Result<void> set_always_on_top(bool on_top) = 0;
  virtual Result<void> set_minimizable(bool minimizable) = 0;
  virtual Result<bool> is_minimizable() = 0;
  virtual Result<void> minimize() = 0;
  virtual Result<void> maximize() = 0;
  virtual Result<void> unmaximize() = 0;
  virtual Result<void> toggle_maximize() = 0;
  virtual Result<void> start_dragging() = 0;
};

class WindowBuilder {
 public:
  virtual ~WindowBuilder() = default;
  virtual Result<std::shared_ptr<Window>> build() = 0;
};

// One store file of the key-value store facility: a JSON object kept in memory and
// written to disk on save().
class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;
  virtual std::optional<Json> get(std::string_view key) const = 0;
  virtual void set(const std::string& key, Json value) = 0;
  virtual bool has(std::string_view key) const = 0;
  virtual bool remove(std::string_view key) = 0;
  virtual void clear() = 0;
  virtual void reset() = 0;
  virtual std::vector<std::string> keys() const = 0;
  virtual std::vector<Json> values() const = 0;
  virtual Json entries() const = 0;  // the whole object
  virtual std::size_t length() const = 0;
  virtual Result<void> reload() = 0;
  virtual Result<void> save() = 0;
};

// The handle to the running shell that tasks and commands receive.
class ShellHandle {
 public:
  virtual ~ShellHandle() = default;
  virtual const context::ApplicationContext& context() const = 0;
  virtual std::shared_ptr<Window> get_window(std::string_view label) = 0;
  // Two steps, each of which can fail: make a builder from the entry, then build.
  virtual Result<std::unique_ptr<WindowBuilder>> window_builder(
      const context::WindowConfiguration& entry) = 0;
  // The per-user application-data directory (not created here).
  virtual Result<std::filesystem::path> app_data_dir() = 0;
  // Opens (or returns the already open) store file with this plain file name.
  virtual Result<std::shared_ptr<KeyValueStore>> store(std::string_view name) = 0;
  virtual Logger& logger() = 0;
  // A short task on the task pool; one still queued when the shell ends is dropped.
  virtual void spawn(std::function<void()> task) = 0;
  // A long task on a thread of its own; the future is ready when it has ended. The shell
  // joins it when it ends, so its owner must cancel it from the exit hook.
  virtual std::future<void> spawn_blocking(std::function<void()> task) = 0;
  // Runs `work` on the main thread's event loop, in the order posted.
  virtual void run_on_main(std::function<void()> work) = 0;
};

// A plugin answers the "plugin:<name>|<command>" requests that the permission check let
// through.
class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string name() const = 0;
  virtual void handle(std::string_view command, CommandRequest& request,
                      const std::shared_ptr<ShellHandle>& shell) = 0;
  // Script run at document start in every page, or empty.
  virtual std::string init_script() const { return {}; }
};

using SetupHook = std::function<void(std::shared_ptr<ShellHandle>)>;
// Returns whether it took the request; a taken request is answered by the handler.
using CommandHandler = std::function<bool(CommandRequest&, std::shared_ptr<ShellHandle>)>;
// Values handed to each page at document start (the page's service settings).
using PageGlobals = std::function<Json()>;
// Called on the main thread once the event loop has ended, before the shell waits for
// its tasks: cancels (and may wait for) the program's long tasks.
using ExitHook = std::function<void()>;

class AppBuilder {
 public:
  virtual ~AppBuilder() = default;
  virtual AppBuilder& plugin(std::unique_ptr<Plugin> plugin) = 0;
  virtual AppBuilder& manage(std::shared_ptr<void> state) = 0;
  virtual AppBuilder& setup(SetupHook hook) = 0;
  virtual AppBuilder& invoke_handler(CommandHandler handler) = 0;
  virtual AppBuilder& page_globals(PageGlobals globals) = 0;
  virtual AppBuilder& on_exit(ExitHook hook) = 0;
  // Installs the logger behind ShellHandle::logger(); without one the backend uses its
  // own console logger.
  virtual AppBuilder& logger(std::shared_ptr<Logger> logger) {
    (void)logger;
    return *this;
  }
  // Builds the shell with the context and runs the event loop on this thread until the
  // last window closes or SIGINT or SIGTERM arrives. Then it cancels the long tasks (the
  // exit hook), closes what is left and joins every thread it started before it returns.
  virtual Result<void> run(context::ApplicationContext context) = 0;
};

}  // namespace tavik::platform
