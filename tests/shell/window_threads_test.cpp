// Every operation of the real GTK window, called once from the main loop and once from a
// worker thread while the loop runs, under the private display of scripts/with-test-env.sh.
// Both callers must get the same answers and see the same effects: a worker's call is
// carried to the main thread and waits there for its outcome.

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/shell/gtk_shell.h"
#include "platform/linux/shell/shell_window.h"
#include "support/recorders.h"
#include "support/temp_directory.h"

namespace tavik::shell {
namespace {

// One call and what it answers: "ok", the error text, or the value it returned.
struct WindowCall {
  const char* name;
  std::function<std::string(GtkShellWindow&)> call;
  std::string answer;
};

std::string outcome(const Result<void>& result) { return result ? "ok" : result.error(); }

std::string outcome(const Result<bool>& result) {
  if (!result) return result.error();
  return *result ? "true" : "false";
}

// The outcome of `change`, then what `read_back` finds after it.
template <class Change, class ReadBack>
std::string then(Change change, ReadBack read_back) {
  std::string answer = outcome(change());
  return answer + ", " + read_back();
}

// The effects are read back through the window's state, itself a hop to the main thread.
std::string on_top(GtkShellWindow& w) {
  auto state = w.state();
  return state ? (state->always_on_top ? "on top" : "not on top") : state.error();
}

// In order: each row may rely on the rows before it. The last one closes the window.
const std::vector<WindowCall>& window_calls() {
  static const std::vector<WindowCall> calls = {
      {"label", [](GtkShellWindow& w) { return w.label(); }, "probe"},
      {"debug_description", [](GtkShellWindow& w) { return w.debug_description(); },
       R"(Window { label: "probe", title: "Window Probe", open: true })"},
      {"show", [](GtkShellWindow& w) { return outcome(w.show()); }, "ok"},
      {"set_focus", [](GtkShellWindow& w) { return outcome(w.set_focus()); }, "ok"},
      {"set_skip_taskbar", [](GtkShellWindow& w) { return outcome(w.set_skip_taskbar(true)); }, "ok"},
      {"set_always_on_top",
       [](GtkShellWindow& w) { return then([&] { return w.set_always_on_top(true); }, [&] { return on_top(w); }); },
       "ok, on top"},
      {"set_content_protected off", [](GtkShellWindow& w) { return outcome(w.set_content_protected(false)); },
       "ok"},
      {"set_content_protected on", [](GtkShellWindow& w) { return outcome(w.set_content_protected(true)); },
       "content protection is not supported on this display server"},
      {"set_minimizable off",
       [](GtkShellWindow& w) {
         return then([&] { return w.set_minimizable(false); }, [&] { return outcome(w.is_minimizable()); });
       },
       "ok, false"},
      {"minimize refused", [](GtkShellWindow& w) { return outcome(w.minimize()); },
       "window probe cannot be minimized"},
      {"set_minimizable on",
       [](GtkShellWindow& w) {
         return then([&] { return w.set_minimizable(true); }, [&] { return outcome(w.is_minimizable()); });
       },
       "ok, true"},
      {"maximize", [](GtkShellWindow& w) { return outcome(w.maximize()); }, "ok"},
      {"unmaximize", [](GtkShellWindow& w) { return outcome(w.unmaximize()); }, "ok"},
      {"toggle_maximize", [](GtkShellWindow& w) { return outcome(w.toggle_maximize()); }, "ok"},
      {"start_dragging", [](GtkShellWindow& w) { return outcome(w.start_dragging()); }, "ok"},
      {"minimize", [](GtkShellWindow& w) { return outcome(w.minimize()); }, "ok"},
      {"hide", [](GtkShellWindow& w) { return outcome(w.hide()); }, "ok"},
      {"close", [](GtkShellWindow& w) { return outcome(w.close()); }, "ok"},
  };
  return calls;
}

context::WindowConfiguration window_entry(std::string label) {
  context::WindowConfiguration entry;
  entry.label = std::move(label);
  entry.create = false;
  entry.url = "index.html";
  entry.width = 400;
  entry.height = 300;
  entry.title = "Window Probe";
  return entry;
}

// Where the shell keeps web storage and caches during these tests, not the user's own
// directories. GLib reads the variables once, so one directory serves the whole run.
const std::filesystem::path& scratch_home() {
  static const tavik::testing::TempDirectory home("tavik-window-probe");
  return home.path();
}

// The threads on which the GTK window announced changes of its properties.
struct NotifyThreads {
  std::mutex mutex;
  std::vector<std::thread::id> threads;

  static void record(GObject*, GParamSpec*, gpointer self) {
    auto* log = static_cast<NotifyThreads*>(self);
    std::lock_guard lock(log->mutex);
    log->threads.push_back(std::this_thread::get_id());
  }
  std::vector<std::thread::id> seen() {
    std::lock_guard lock(mutex);
    return threads;
  }
};

enum class Caller { MainLoop, Worker };

std::string caller_name(const ::testing::TestParamInfo<Caller>& info) {
  return info.param == Caller::MainLoop ? "FromTheMainLoop" : "FromAWorkerThread";
}

class WindowThreadsTest : public ::testing::TestWithParam<Caller> {
 protected:
  void SetUp() override {
    if (std::getenv("TAVIK_TEST_ENV") == nullptr) GTEST_SKIP() << "needs scripts/with-test-env.sh";
    ::setenv("XDG_DATA_HOME", (scratch_home() / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (scratch_home() / "cache").c_str(), 1);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    context::ApplicationContext context;
    context.config.identifier = "com.tavik.windowprobe";
    context.config.product_name = "window-probe";
    context.config.app.windows = {window_entry("probe"), window_entry("keeper")};
    ShellConfig config;
    config.logger = logger_;
    shell_ = GtkShell::create(std::move(context), std::move(config));
    ASSERT_TRUE(shell_->start());
    // A second window stays open, so closing the probe does not end the shell's loop.
    for (const char* label : {"keeper", "probe"}) {
      auto built = shell_->build_window(*shell_->context().window(label));
      ASSERT_TRUE(built) << built.error();
    }
  }

  void TearDown() override {
    if (shell_) shell_->shutdown();
  }

  // Runs the main loop until `done` holds; false if it never does.
  static bool spin_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      g_main_context_iteration(nullptr, FALSE);
    }
    return true;
  }

  // Calls `work` from the caller under test and runs the loop until it has returned.
  bool run_as_caller(const std::function<void()>& work) {
    std::atomic<bool> done{false};
    auto finish = [&] {
      work();
      done = true;
    };
    if (GetParam() == Caller::MainLoop) {
      shell_->run_on_main(finish);
      return spin_until([&] { return done.load(); });
    }
    std::thread worker(finish);
    const bool finished = spin_until([&] { return done.load(); });
    worker.join();
    return finished;
  }

  NotifyThreads notified_;  // outlives the windows, which shutdown() ends
  std::shared_ptr<tavik::testing::RecordingLogger> logger_ = std::make_shared<tavik::testing::RecordingLogger>();
  std::shared_ptr<GtkShell> shell_;
};

TEST_P(WindowThreadsTest, EveryOperationAnswersAndTakesEffect) {
  auto window = std::dynamic_pointer_cast<GtkShellWindow>(shell_->get_window("probe"));
  ASSERT_NE(window, nullptr);
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(window->web_view()));
  g_signal_connect(toplevel, "notify", G_CALLBACK(&NotifyThreads::record), &notified_);
  const auto& calls = window_calls();
  std::vector<std::string> answers;
  ASSERT_TRUE(run_as_caller([&] {
    for (const auto& c : calls) answers.push_back(c.call(*window));
  }));
  ASSERT_EQ(answers.size(), calls.size());
  for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(answers[i], calls[i].answer) << calls[i].name;
  // Whoever called, GTK was touched on the main thread only.
  const auto threads = notified_.seen();
  EXPECT_FALSE(threads.empty());
  for (const auto& thread : threads) EXPECT_EQ(thread, std::this_thread::get_id());

  // The close went through: the shell lets go of the window, which then refuses work.
  ASSERT_TRUE(spin_until([&] { return shell_->get_window("probe") == nullptr; }));
  std::string after_close;
  ASSERT_TRUE(run_as_caller([&] { after_close = outcome(window->show()); }));
  EXPECT_EQ(after_close, "window probe is closed");
  EXPECT_NE(shell_->get_window("keeper"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Callers, WindowThreadsTest, ::testing::Values(Caller::MainLoop, Caller::Worker),
                         caller_name);

}  // namespace
}  // namespace tavik::shell
