/*
 * FakeShell implements the shell handle for plugin tests with in-process parts: a temporary data
 * directory made on construction and removed on destruction, a store registry rooted there whose
 * key comes from FixedKeyProtector, a permission authority that grants only the opener's URL
 * scope, and a logger that keeps every line. call builds one command request for a plugin, gives
 * it a RecordingResponder and returns the first answer. Every spawn and main-thread call runs
 * inline, so any work the plugin hands to the shell has finished by the time handle returns, and
 * call can check the answer count straight away.
 */
#pragma once
// A shell for plugin tests: runs tasks and main-thread work at once, keeps store files in
// a temporary directory under a fixed key, records log lines and answers.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <tuple>

#include "platform/shell.h"
#include "platform/store/store_registry.h"

namespace tavik::plugins::testing {

class FixedKeyProtector final : public store::KeyProtector {
 public:
  // Hands out the same 32-byte key on every call, so a store sealed earlier in a test opens again
  // with it.
  Result<std::string> key() override { return std::string(32, 'k'); }
};

class OpenerScopeAuthority final : public context::PermissionAuthority {
 public:
  // Gives no answer to any access query, whatever the plugin, command or window.
  std::optional<std::vector<context::Grant>> resolve_access(std::string_view, std::string_view, std::string_view,
                                                            bool) const override {
    return std::nullopt;
  }
  // Only the plugin named "opener" gets a scope: four url patterns for mail, phone, http and https
  // addresses; any other plugin gets an empty list.
  std::vector<context::ScopeEntry> global_scope_allow(std::string_view plugin) const override {
    if (plugin != "opener") return {};
    return {{"url", "mailto:*"}, {"url", "tel:*"}, {"url", "http://*"}, {"url", "https://*"}};
  }
  std::size_t allowed_command_count() const override { return 0; }
};

struct LogRecord {
  platform::LogLevel level;
  std::string target;
  std::string message;
};

class RecordingLogger final : public platform::Logger {
 public:
  // Copies target and message into owned strings, because the views are only valid for the length
  // of the call.
  void log(platform::LogLevel level, std::string_view target, std::string_view message) override {
    records.push_back({level, std::string(target), std::string(message)});
  }
  std::vector<LogRecord> records;
};

// Records the one answer a request gets (and counts any extra ones).
class RecordingResponder final : public platform::Responder {
 public:
  // Every answer is counted, but only the first one, resolve or reject, is kept in outcome; call
  // then checks that the count is exactly one.
  void resolve(Json value) override {
    ++answers;
    if (!outcome) outcome = Result<Json>(std::move(value));
  }
  void reject(std::string error) override {
    ++answers;
    if (!outcome) outcome = Result<Json>(Error{std::move(error)});
  }
  std::optional<Result<Json>> outcome;
  int answers = 0;
};

class FakeShell final : public platform::ShellHandle {
 public:
  // authority_ is declared before context_, so its address is already valid when it is stored
  // here.
  FakeShell() {
    context_.config.product_name = "Tavik";
    context_.permissions = &authority_;
  }
  FakeShell(const FakeShell&) = delete;
  FakeShell& operator=(const FakeShell&) = delete;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~FakeShell() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  const context::ApplicationContext& context() const override { return context_; }
  std::shared_ptr<platform::Window> get_window(std::string_view) override { return nullptr; }
  Result<std::unique_ptr<platform::WindowBuilder>> window_builder(const context::WindowConfiguration&) override {
    return make_error("no windows here");
  }
  Result<std::filesystem::path> app_data_dir() override { return dir_; }
  Result<std::shared_ptr<platform::KeyValueStore>> store(std::string_view name) override {
    return registry_.open(name);
  }
  platform::Logger& logger() override { return logger_; }
  // Tasks run inline on the caller's thread, so work a plugin defers is done before its handle
  // call returns.
  void spawn(std::function<void()> task) override { task(); }
  // Runs the task first, then returns a future that is already ready, so get() on it never blocks.
  std::future<void> spawn_blocking(std::function<void()> task) override {
    task();
    std::promise<void> done;
    done.set_value();
    return done.get_future();
  }
  void run_on_main(std::function<void()> work) override { work(); }

  const std::filesystem::path& dir() const { return dir_; }
  RecordingLogger& records() { return logger_; }
  context::ApplicationContext& mutable_context() { return context_; }

 private:
  // mkdtemp rewrites the trailing XXXXXX in place, which is why the pattern is a mutable string,
  // and it creates the directory under that unique name.
  static std::filesystem::path make_temp_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavik-plugins-XXXXXX").string();
    return ::mkdtemp(pattern.data());
  }

  // dir_ is declared first so it is built before registry_, which is constructed from it; moving
  // registry_ above it would hand the registry a path that does not exist yet.
  std::filesystem::path dir_ = make_temp_dir();
  OpenerScopeAuthority authority_;
  context::ApplicationContext context_;
  RecordingLogger logger_;
  store::StoreRegistry registry_{dir_, std::make_shared<FixedKeyProtector>()};
};

// Sends one request to the plugin and returns its answer; fails the test unless it
// was answered exactly once.
inline Result<Json> call(platform::Plugin& plugin, const std::shared_ptr<platform::ShellHandle>& shell,
                         std::string_view command, std::variant<Json, platform::Bytes> args,
                         std::string window_label = "main") {
  auto responder = std::make_shared<RecordingResponder>();
  platform::CommandRequest request;
  // Names the request as the shell routes it, e.g. plugin "opener" and command "open_url" give
  // "plugin:opener|open_url".
  request.name = "plugin:" + plugin.name() + "|" + std::string(command);
  request.args = std::move(args);
  request.window_label = std::move(window_label);
  request.webview_label = request.window_label;
  request.responder = responder;
  plugin.handle(command, request, shell);
  // Fewer or more than one answer marks the test failed, but the first answer, if any, is still
  // returned.
  EXPECT_EQ(responder->answers, 1) << request.name;
  if (!responder->outcome) return make_error("<no answer>");
  return *responder->outcome;
}

}  // namespace tavik::plugins::testing
