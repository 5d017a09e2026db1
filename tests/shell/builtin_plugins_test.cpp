/*
 * Drives BuiltinPlugins::handle with a fake shell and fake windows, and checks each built-in
 * plugin's replies. RecordingWindow logs each action by name and returns fixed state. FakeHandle
 * maps labels to those windows and runs spawned or main-thread work at once on the calling thread.
 * The fixture's call helper builds a plugin request, dispatches it and reads back the reply the
 * test responder recorded. The tests cover window actions and queries, the app, path and event
 * plugins, and commands refused as unavailable.
 */
#include "platform/linux/shell/builtin_plugins.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "platform/linux/shell/window_state.h"
#include "support/fake_shell.h"

namespace tavik::shell {
namespace {

// One reply as recorded: value on success, error on failure, and both empty if the handler gave no
// answer.
struct Answer {
  std::optional<Json> value;
  std::optional<std::string> error;
};

// A window fake that appends each action's name to calls and answers state queries with fixed
// values, so a test can see exactly which operation a command reached.
class RecordingWindow final : public platform::Window, public WindowStateSource {
 public:
  explicit RecordingWindow(std::string label) : label_(std::move(label)) {}
  std::string label() const override { return label_; }
  std::string debug_description() const override { return label_; }
  Result<void> show() override { return note("show"); }
  Result<void> hide() override { return note("hide"); }
  Result<void> set_focus() override { return note("set_focus"); }
  Result<void> close() override { return note("close"); }
  Result<void> set_content_protected(bool) override { return note("set_content_protected"); }
  Result<void> set_skip_taskbar(bool skip) override {
    return note(skip ? "set_skip_taskbar(true)" : "set_skip_taskbar(false)");
  }
  Result<void> set_always_on_top(bool) override { return note("set_always_on_top"); }
  Result<void> set_minimizable(bool) override { return note("set_minimizable"); }
  Result<bool> is_minimizable() override { return minimizable; }
  Result<void> minimize() override {
    // Lets a test make minimize fail and check that the window's own error text is passed through
    // unchanged.
    if (!minimizable) return make_error("window " + label_ + " cannot be minimized");
    return note("minimize");
  }
  Result<void> maximize() override { return note("maximize"); }
  Result<void> unmaximize() override { return note("unmaximize"); }
  Result<void> toggle_maximize() override { return note("toggle_maximize"); }
  Result<void> start_dragging() override { return note("start_dragging"); }
  // Fixed state: the title, the maximized flag and the 950x550 inner size are the values the query
  // test expects back.
  Result<WindowState> state() override {
    WindowState s;
    s.title = "Tavik AI";
    s.maximized = true;
    s.inner_width = 950;
    s.inner_height = 550;
    return s;
  }

  // Action names in call order; the loop test clears them between cases.
  std::vector<std::string> calls;
  bool minimizable = true;

 private:
  // Every action fake goes through here, recording its name and reporting success.
  Result<void> note(std::string call) {
    calls.push_back(std::move(call));
    return {};
  }
  std::string label_;
};

// A shell fake that serves windows from the windows map and answers builder, data-folder and store
// requests with an error, so a command that needs them fails instead of touching the system.
class FakeHandle final : public platform::ShellHandle, public WindowDirectory {
 public:
  FakeHandle() {
    context_.config.identifier = "com.tavik.desktop";
    context_.package_info.name = "tavik-desktop";
    context_.package_info.version = {0, 1, 0, {}, {}};
  }
  const context::ApplicationContext& context() const override { return context_; }
  // An unknown label gives nullptr, which the window plugin reports as "window not found".
  std::shared_ptr<platform::Window> get_window(std::string_view label) override {
    const auto it = windows.find(std::string(label));
    return it == windows.end() ? nullptr : it->second;
  }
  Result<std::unique_ptr<platform::WindowBuilder>> window_builder(
      const context::WindowConfiguration&) override {
    return make_error("not in this test");
  }
  Result<std::filesystem::path> app_data_dir() override { return make_error("not in this test"); }
  Result<std::shared_ptr<platform::KeyValueStore>> store(std::string_view) override {
    return make_error("not in this test");
  }
  // Any use of the logger aborts the whole test run.
  platform::Logger& logger() override { std::abort(); }
  // Spawned work runs inline, so it finishes before handle returns and call can read the recorded
  // reply.
  void spawn(std::function<void()> task) override { task(); }
  std::future<void> spawn_blocking(std::function<void()> task) override {
    // A deferred launch runs the task on the thread that waits on the future, so no extra thread
    // is created.
    return std::async(std::launch::deferred, std::move(task));
  }
  void run_on_main(std::function<void()> work) override { work(); }
  // std::map iterates in key order, so labels come back sorted, with auth before main.
  std::vector<std::string> window_labels() override {
    std::vector<std::string> labels;
    for (const auto& [label, w] : windows) labels.push_back(label);
    return labels;
  }

  // Shared pointers let tests keep reading a window's calls after the plugin has used it.
  std::map<std::string, std::shared_ptr<RecordingWindow>> windows;

 private:
  context::ApplicationContext context_;
};

class BuiltinPluginsTest : public ::testing::Test {
 protected:
  BuiltinPluginsTest() {
    shell->windows["main"] = std::make_shared<RecordingWindow>("main");
    shell->windows["auth"] = std::make_shared<RecordingWindow>("auth");
  }

  // Builds a plugin:<plugin>|<command> request from the caller label (auth by default), hands it
  // to the plugins and copies out the recorded reply. An empty Answer means no reply was recorded.
  Answer call(std::string_view plugin, std::string_view command, Json args = Json::object(),
              std::string caller = "auth") {
    auto sent = tavik::testing::make_request("plugin:" + std::string(plugin) + "|" + std::string(command), std::move(args),
                                      std::move(caller));
    plugins.handle(plugin, command, sent.request, shell);
    Answer answer;
    if (const auto recorded = sent.responder->answer()) {
      if (recorded->ok)
        answer.value = recorded->value;
      else
        answer.error = recorded->error;
    }
    return answer;
  }

  std::shared_ptr<FakeHandle> shell = std::make_shared<FakeHandle>();
  // This constructor text is what the app plugin's shell_version reports.
  BuiltinPlugins plugins{"tavik-shell test"};
};

TEST_F(BuiltinPluginsTest, WindowCommandsActOnTheLabelledWindow) {
  const std::pair<const char*, const char*> cases[] = {
      {"close", "close"},
      {"hide", "hide"},
      {"show", "show"},
      {"maximize", "maximize"},
      {"unmaximize", "unmaximize"},
      {"minimize", "minimize"},
      {"toggle_maximize", "toggle_maximize"},
      {"internal_toggle_maximize", "toggle_maximize"},
      {"set_focus", "set_focus"},
      {"start_dragging", "start_dragging"},
  };
  // internal_toggle_maximize is an alias and must reach the same toggle_maximize action.
  for (const auto& [command, call_made] : cases) {
    shell->windows["main"]->calls.clear();
    const auto answer = call("window", command, {{"label", "main"}});
    EXPECT_EQ(answer.value, Json(nullptr)) << command;
    EXPECT_EQ(shell->windows["main"]->calls, std::vector<std::string>{call_made}) << command;
    // The other window stays untouched, which shows that the label chose the target.
    EXPECT_TRUE(shell->windows["auth"]->calls.empty()) << command;
  }
}

TEST_F(BuiltinPluginsTest, WithoutALabelTheCallingWindowIsMeant) {
  // With no label, the request's calling window (auth here) is acted on.
  EXPECT_EQ(call("window", "close", Json::object(), "auth").value, Json(nullptr));
  EXPECT_EQ(shell->windows["auth"]->calls, std::vector<std::string>{"close"});
}

TEST_F(BuiltinPluginsTest, UnknownWindowOrBadArgumentsAreErrors) {
  EXPECT_EQ(call("window", "close", {{"label", "nope"}}).error, "window not found: nope");
  // A non-string label and a missing value are both reported as invalid args naming the field.
  EXPECT_TRUE(call("window", "close", {{"label", 5}}).error->starts_with("invalid args `label`"));
  EXPECT_TRUE(call("window", "set_skip_taskbar", {{"label", "main"}})
                  .error->starts_with("invalid args `value`"));
  EXPECT_EQ(call("window", "set_skip_taskbar", {{"label", "main"}, {"value", true}}).value,
            Json(nullptr));
  // Only the last, well-formed call reached the window; the failed calls did nothing.
  EXPECT_EQ(shell->windows["main"]->calls, std::vector<std::string>{"set_skip_taskbar(true)"});
}

TEST_F(BuiltinPluginsTest, QueriesAnswerFromTheWindow) {
  shell->windows["main"]->minimizable = false;
  // The query and the failing action read the same flag, so turning it off changes both.
  EXPECT_EQ(call("window", "is_minimizable", {{"label", "main"}}).value, Json(false));
  EXPECT_EQ(call("window", "minimize", {{"label", "main"}}).error,
            "window main cannot be minimized");
  EXPECT_EQ(call("window", "is_maximized", {{"label", "main"}}).value, Json(true));
  EXPECT_EQ(call("window", "title", {{"label", "main"}}).value, Json("Tavik AI"));
  EXPECT_EQ(call("window", "inner_size", {{"label", "main"}}).value,
            Json::parse(R"({"width":950,"height":550})"));
  // Labels follow FakeHandle's map order, and each webview is reported under its own window's
  // label.
  EXPECT_EQ(call("window", "get_all_windows").value, Json::parse(R"(["auth","main"])"));
  EXPECT_EQ(call("webview", "get_all_webviews").value,
            Json::parse(R"([{"label":"auth","windowLabel":"auth"},{"label":"main","windowLabel":"main"}])"));
}

TEST_F(BuiltinPluginsTest, AppDescribesThePackage) {
  EXPECT_EQ(call("app", "version").value, Json("0.1.0"));
  EXPECT_EQ(call("app", "name").value, Json("tavik-desktop"));
  EXPECT_EQ(call("app", "identifier").value, Json("com.tavik.desktop"));
  // Version parts 0, 1, 0 with both trailing parts empty render as 0.1.0.
  EXPECT_EQ(call("app", "shell_version").value, Json("tavik-shell test"));
}

TEST_F(BuiltinPluginsTest, CommandsThatWouldReachOutsideAnswerAnError) {
  const std::pair<const char*, const char*> cases[] = {
      {"image", "from_path"}, {"menu", "new"},       {"tray", "new"},
      {"path", "resolve_directory"}, {"webview", "internal_toggle_devtools"}, {"window", "current_monitor"},
  };
  // Each of these commands answers a fixed "not available" text, and the final check shows that
  // none reached the window even with a label given.
  for (const auto& [plugin, command] : cases) {
    const auto answer = call(plugin, command, {{"label", "main"}});
    ASSERT_TRUE(answer.error.has_value()) << plugin << "|" << command;
    EXPECT_EQ(*answer.error, "plugin:" + std::string(plugin) + "|" + command +
                                 " is not available in this application");
  }
  EXPECT_TRUE(shell->windows["main"]->calls.empty());
}

TEST_F(BuiltinPluginsTest, EventsAndPathsAreAnsweredLocally) {
  const auto first = call("event", "listen", {{"event", "x"}}).value;
  const auto second = call("event", "listen", {{"event", "x"}}).value;
  ASSERT_TRUE(first && second);
  // Each listen returns a distinct id, so two registrations for the same event can be told apart.
  EXPECT_NE(*first, *second);
  EXPECT_EQ(call("event", "emit", {{"event", "x"}}).value, Json(nullptr));
  // join resolves ".." by text alone, so a and b/../c give a/c. extname answers without the
  // leading dot.
  EXPECT_EQ(call("path", "join", {{"paths", {"a", "b/../c"}}}).value, Json("a/c"));
  EXPECT_EQ(call("path", "basename", {{"path", "/x/y.txt"}}).value, Json("y.txt"));
  EXPECT_EQ(call("path", "extname", {{"path", "/x/y.txt"}}).value, Json("txt"));
  EXPECT_EQ(call("path", "is_absolute", {{"path", "x"}}).value, Json(false));
}

}  // namespace
}  // namespace tavik::shell
