#pragma once
// Test doubles of the shell interfaces: a shell handle with a real task pool, windows and
// builders whose every operation can be told to fail, and an in-memory key-value store.
// The recorders it hands out are those of support/recorders.h.
//
//   tavik::testing::FakeShell shell;            // app data dir: a fresh temp directory
//   shell.add_window("main");                   // an open window
//   shell.fail_build = true;                    // the next builds fail
//   auto app = shell.handle();                  // std::shared_ptr<ShellHandle>
//   shell.wait_idle();                          // every spawned task has finished

#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "context/application_context.h"
#include "platform/shell.h"
#include "support/files.h"
#include "support/recorders.h"
#include "support/temp_directory.h"

namespace tavik::testing {

// A fixed number of worker threads; tasks run in the order spawned as threads free up.
// With no threads, each task runs at once on the thread that posts it.
class TaskPool {
 public:
  explicit TaskPool(std::size_t threads);
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  void post(std::function<void()> task);
  // Waits until no task is queued or running (tasks may spawn more tasks).
  void wait_idle();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> tasks_;
  std::size_t running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// Which window operations fail, with the error text they answer.
struct WindowFailures {
  std::optional<std::string> show, focus, close, content_protected, skip_taskbar, always_on_top, minimizable;
};

class FakeShell;

class FakeWindow : public platform::Window {
 public:
  FakeWindow(FakeShell* shell, std::string label) : shell_(shell), label_(std::move(label)) {}

  std::string label() const override { return label_; }
  std::string debug_description() const override { return "Window { label: \"" + label_ + "\" }"; }
  Result<void> show() override;
  Result<void> hide() override;
  Result<void> set_focus() override;
  Result<void> close() override;
  Result<void> set_content_protected(bool enabled) override;
  Result<void> set_skip_taskbar(bool skip) override;
  Result<void> set_always_on_top(bool on_top) override;
  Result<void> set_minimizable(bool minimizable) override;
  Result<bool> is_minimizable() override;
  Result<void> minimize() override { return {}; }
  Result<void> maximize() override { return {}; }
  Result<void> unmaximize() override { return {}; }
  Result<void> toggle_maximize() override { return {}; }
  Result<void> start_dragging() override { return {}; }

  struct State {
    bool visible = true;
    bool focused = false;
    bool content_protected = false;
    bool skip_taskbar = false;
    bool always_on_top = false;
    bool minimizable = true;
  };
  State state() const;
  // Operation names in call order ("show", "set_focus", "close", ...).
  std::vector<std::string> calls() const;

  WindowFailures failures;  // set before use

 private:
  Result<void> record(const std::string& call, const std::optional<std::string>& failure);

  FakeShell* shell_;
  std::string label_;
  mutable std::mutex mutex_;
  State state_;
  std::vector<std::string> calls_;
};

class FakeKeyValueStore : public platform::KeyValueStore {
 public:
  explicit FakeKeyValueStore(Json entries = Json::object()) : entries_(std::move(entries)) {}
  std::optional<Json> get(std::string_view key) const override;
  void set(const std::string& key, Json value) override;
  bool has(std::string_view key) const override;
  bool remove(std::string_view key) override;
  void clear() override;
  void reset() override;
  std::vector<std::string> keys() const override;
  std::vector<Json> values() const override;
  Json entries() const override;
  std::size_t length() const override;
  Result<void> reload() override { return {}; }
  Result<void> save() override { return {}; }

 private:
  mutable std::mutex mutex_;
  Json entries_;
};

// A context with the program's two window entries.
context::ApplicationContext make_test_context();

// A command request with a recording responder; channel arguments are strings that start
// with "__CHANNEL__:", each turned into one RecordingChannel.
struct TestRequest {
  platform::CommandRequest request;
  std::shared_ptr<RecordingResponder> responder;
};
TestRequest make_request(std::string name, Json args = Json::object(), std::string window_label = "main");
TestRequest make_bytes_request(std::string name, platform::Bytes bytes);

class FakeShell {
 public:
  // With no pool threads, spawned tasks run at once on the caller's thread.
  explicit FakeShell(std::size_t pool_threads = 4);
  ~FakeShell();

  std::shared_ptr<platform::ShellHandle> handle() { return handle_; }
  std::shared_ptr<FakeWindow> add_window(const std::string& label);
  std::shared_ptr<FakeWindow> window(const std::string& label) const;
  std::vector<std::string> window_labels() const;
  void wait_idle() { pool_.wait_idle(); }

  const std::filesystem::path& data_dir() const { return data_dir_; }
  std::filesystem::path settings_file() const { return data_dir_ / "settings.json"; }

  // Knobs, set before use.
  std::atomic<bool> fail_app_data_dir{false};
  std::atomic<bool> throw_from_app_data_dir{false};  // app_data_dir() throws std::runtime_error
  std::atomic<bool> fail_make_builder{false};
  std::atomic<bool> fail_build{false};
  std::atomic<bool> drop_spawned{false};  // spawn() destroys tasks unrun, as an ended shell does
  std::optional<std::string> fail_store;  // store() answers this error
  std::shared_ptr<FakeKeyValueStore> session_store = std::make_shared<FakeKeyValueStore>();
  // When set, store() opens stores through it in place of `session_store`.
  std::function<Result<std::shared_ptr<platform::KeyValueStore>>(std::string_view name)> open_store;
  WindowFailures new_window_failures;      // given to windows the builder creates
  context::ApplicationContext context = make_test_context();
  // Called inside every build, before the window exists.
  std::function<void(const std::string& label)> on_build;

  RecordingLogger logger;
  // Labels of the windows built, in order; how many builds ran at once at most.
  std::vector<std::string> built_labels() const;
  int max_concurrent_builds() const { return max_concurrent_builds_; }
  std::atomic<int> main_loop_posts{0};

 private:
  friend class FakeShellHandle;
  friend class FakeWindow;
  friend class FakeWindowBuilder;
  void remove_window(const std::string& label);
  Result<std::shared_ptr<platform::Window>> build_window(const context::WindowConfiguration& entry);

  TempDirectory temp_{"tavik-test"};
  std::filesystem::path data_dir_ = temp_.path() / "com.tavik.desktop";
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<FakeWindow>> windows_;
  std::vector<std::string> built_;
  std::atomic<int> builds_in_progress_{0};
  std::atomic<int> max_concurrent_builds_{0};
  TaskPool pool_;
  std::shared_ptr<platform::ShellHandle> handle_;
};

// Limits the size of files this process may write, for the duration of a test, so that
// writes fail even for root (which ignores file permissions).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::size_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit previous_limit_ {};
  struct sigaction previous_action_ {};
};

}  // namespace tavik::testing
