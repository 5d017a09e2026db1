/*
 * Implements the shell test doubles: a worker pool for spawned tasks, windows that log every call
 * and change state only on success, an in-memory store over a JSON object, request builders, and a
 * shell handle that sends each platform call back to its FakeShell. FakeShell owns the pool, the
 * window map and the knobs. The handle, builders and windows hold a plain pointer to it, so they
 * must not be used once it is destroyed. Every built window goes through build_window, which
 * counts overlapping builds and registers the window under its label.
 */
#include "support/fake_shell.h"

#include <cstdlib>
#include <stdexcept>

namespace tavik::testing {

// ---- TaskPool ----

TaskPool::TaskPool(std::size_t threads) {
  // Each worker runs work() until the destructor sets stopping_; with zero threads the vector
  // stays empty, which post() checks in order to run tasks inline.
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

TaskPool::~TaskPool() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so a worker cannot miss it between testing its wait predicate and going
    // to sleep.
    stopping_ = true;
  }
  wake_.notify_all();
  // work() returns only on an empty queue, so the join lets queued tasks run before the pool is
  // gone.
  for (auto& t : threads_) t.join();
}

void TaskPool::post(std::function<void()> task) {
  if (threads_.empty()) {
    // Runs the task inline, so with no threads the pool is fully synchronous and wait_idle() never
    // has anything to wait for.
    task();
    return;
  }
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void TaskPool::wait_idle() {
  std::unique_lock lock(mutex_);
  // running_ is counted too, so a task that has been popped but may still post more keeps the
  // caller waiting.
  idle_.wait(lock, [this] { return tasks_.empty() && running_ == 0; });
}

void TaskPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      // The queue is empty here only when stopping_ is set, so shutdown drains every queued task
      // first.
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
      // Raised under the same lock as the pop, so wait_idle() never sees an empty queue and zero
      // running in between.
      ++running_;
    }
    // Runs outside the lock, so a task may post() into this pool without deadlocking.
    task();
    {
      std::lock_guard lock(mutex_);
      --running_;
      if (tasks_.empty() && running_ == 0) idle_.notify_all();
    }
  }
}

// ---- FakeWindow ----

Result<void> FakeWindow::record(const std::string& call, const std::optional<std::string>& failure) {
  // Each call is logged, even a failing one; a set failure text becomes the error, and callers
  // then leave the state unchanged.
  std::lock_guard lock(mutex_);
  calls_.push_back(call);
  if (failure) return make_error(*failure);
  return {};
}

Result<void> FakeWindow::show() {
  auto r = record("show", failures.show);
  if (r) {
    // Locked again because record() has already released the non-recursive mutex.
    std::lock_guard lock(mutex_);
    state_.visible = true;
  }
  return r;
}

Result<void> FakeWindow::hide() {
  // hide has no failure knob: it always succeeds and always clears visible.
  auto r = record("hide", std::nullopt);
  std::lock_guard lock(mutex_);
  state_.visible = false;
  return r;
}

Result<void> FakeWindow::set_focus() {
  auto r = record("set_focus", failures.focus);
  if (r) {
    std::lock_guard lock(mutex_);
    state_.focused = true;
  }
  return r;
}

Result<void> FakeWindow::close() {
  auto r = record("close", failures.close);
  // Removes the window from the shell's map, so FakeShell::window(label) then answers nullptr,
  // while this object lives on for anyone still holding it.
  if (r) shell_->remove_window(label_);
  return r;
}

Result<void> FakeWindow::set_content_protected(bool enabled) {
  auto r = record("set_content_protected", failures.content_protected);
  if (r) {
    std::lock_guard lock(mutex_);
    state_.content_protected = enabled;
  }
  return r;
}

Result<void> FakeWindow::set_skip_taskbar(bool skip) {
  auto r = record("set_skip_taskbar", failures.skip_taskbar);
  if (r) {
    std::lock_guard lock(mutex_);
    state_.skip_taskbar = skip;
  }
  return r;
}

Result<void> FakeWindow::set_always_on_top(bool on_top) {
  auto r = record("set_always_on_top", failures.always_on_top);
  if (r) {
    std::lock_guard lock(mutex_);
    state_.always_on_top = on_top;
  }
  return r;
}

Result<void> FakeWindow::set_minimizable(bool minimizable) {
  auto r = record("set_minimizable", failures.minimizable);
  if (r) {
    std::lock_guard lock(mutex_);
    state_.minimizable = minimizable;
  }
  return r;
}

Result<bool> FakeWindow::is_minimizable() {
  // Not logged in calls() and never fails.
  std::lock_guard lock(mutex_);
  return state_.minimizable;
}

FakeWindow::State FakeWindow::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

std::vector<std::string> FakeWindow::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

// ---- FakeKeyValueStore ----

std::optional<Json> FakeKeyValueStore::get(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(std::string(key));
  if (found == entries_.end()) return std::nullopt;
  return *found;
}

void FakeKeyValueStore::set(const std::string& key, Json value) {
  std::lock_guard lock(mutex_);
  entries_[key] = std::move(value);
}

bool FakeKeyValueStore::has(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return entries_.contains(std::string(key));
}

bool FakeKeyValueStore::remove(std::string_view key) {
  std::lock_guard lock(mutex_);
  // erase returns how many entries went, so a missing key answers false.
  return entries_.erase(std::string(key)) > 0;
}

void FakeKeyValueStore::clear() {
  std::lock_guard lock(mutex_);
  // Reset to an empty object rather than null, so keys(), values() and length() keep working.
  entries_ = Json::object();
}

void FakeKeyValueStore::reset() { clear(); }

std::vector<std::string> FakeKeyValueStore::keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [key, value] : entries_.items()) out.push_back(key);
  return out;
}

std::vector<Json> FakeKeyValueStore::values() const {
  std::lock_guard lock(mutex_);
  std::vector<Json> out;
  for (const auto& [key, value] : entries_.items()) out.push_back(value);
  return out;
}

Json FakeKeyValueStore::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

std::size_t FakeKeyValueStore::length() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

// ---- requests and context ----

context::ApplicationContext make_test_context() {
  context::ApplicationContext ctx;
  ctx.config.identifier = "com.tavik.desktop";
  context::WindowConfiguration main_entry;
  main_entry.label = "main";
  main_entry.create = false;
  main_entry.url = "index.html";
  main_entry.width = 1200;
  main_entry.height = 750;
  main_entry.title = "Tavik AI";
  main_entry.transparent = true;
  main_entry.decorations = false;
  main_entry.shadow = false;
  // The auth entry starts as a copy of main, so it shares create, title, transparent, decorations
  // and shadow, and overrides only what follows.
  context::WindowConfiguration auth_entry = main_entry;
  auth_entry.label = "auth";
  auth_entry.url = "/auth/step1";
  auth_entry.width = 950;
  auth_entry.height = 550;
  auth_entry.resizable = false;
  ctx.config.app.windows = {main_entry, auth_entry};
  return ctx;
}

namespace {

std::function<std::shared_ptr<platform::EventChannel>(const Json&)> channel_maker() {
  return [](const Json& arg) -> std::shared_ptr<platform::EventChannel> {
    // Each matching argument yields a fresh RecordingChannel; any other argument yields nullptr.
    if (arg.is_string() && arg.get<std::string>().starts_with("__CHANNEL__:"))
      return std::make_shared<RecordingChannel>();
    return nullptr;
  };
}

}  // namespace

TestRequest make_request(std::string name, Json args, std::string window_label) {
  TestRequest out;
  out.responder = std::make_shared<RecordingResponder>();
  out.request.name = std::move(name);
  out.request.args = std::move(args);
  // Copied here before being moved into webview_label on the next line, so both labels end up
  // equal.
  out.request.window_label = window_label;
  out.request.webview_label = std::move(window_label);
  out.request.responder = out.responder;
  out.request.channel_from_arg = channel_maker();
  return out;
}

TestRequest make_bytes_request(std::string name, platform::Bytes bytes) {
  auto out = make_request(std::move(name));
  // Replaces the default empty object with the raw bytes.
  out.request.args = std::move(bytes);
  return out;
}

// ---- FakeShell ----

class FakeWindowBuilder : public platform::WindowBuilder {
 public:
  FakeWindowBuilder(FakeShell* shell, context::WindowConfiguration entry) : shell_(shell), entry_(std::move(entry)) {}
  Result<std::shared_ptr<platform::Window>> build() override;

 private:
  FakeShell* shell_;
  context::WindowConfiguration entry_;
};

class FakeShellHandle : public platform::ShellHandle {
 public:
  explicit FakeShellHandle(FakeShell* shell) : shell_(shell) {}
  const context::ApplicationContext& context() const override { return shell_->context; }
  std::shared_ptr<platform::Window> get_window(std::string_view label) override {
    return shell_->window(std::string(label));
  }
  Result<std::unique_ptr<platform::WindowBuilder>> window_builder(const context::WindowConfiguration& entry) override {
    // Fails before any builder exists, unlike fail_build, which fails later inside build().
    if (shell_->fail_make_builder) return make_error("builder refused the entry");
    return std::unique_ptr<platform::WindowBuilder>(std::make_unique<FakeWindowBuilder>(shell_, entry));
  }
  Result<std::filesystem::path> app_data_dir() override {
    // Checked before fail_app_data_dir, so throwing wins when both are set.
    if (shell_->throw_from_app_data_dir) throw std::runtime_error("the data directory vanished");
    if (shell_->fail_app_data_dir) return make_error("no home directory");
    return shell_->data_dir_;
  }
  Result<std::shared_ptr<platform::KeyValueStore>> store(std::string_view name) override {
    if (shell_->fail_store) return make_error(*shell_->fail_store);
    if (shell_->open_store) return shell_->open_store(name);
    // fail_store wins, then open_store; otherwise only ".session" succeeds, so store("x") answers
    // "unexpected store x".
    if (name != ".session") return make_error("unexpected store " + std::string(name));
    return std::shared_ptr<platform::KeyValueStore>(shell_->session_store);
  }
  platform::Logger& logger() override { return shell_->logger; }
  void spawn(std::function<void()> task) override {
    // A dropped task is destroyed unrun, and wait_idle() does not wait for it.
    if (!shell_->drop_spawned) shell_->pool_.post(std::move(task));
  }
  std::future<void> spawn_blocking(std::function<void()> task) override {
    // Bypasses the pool, so wait_idle() does not cover these tasks.
    return std::async(std::launch::async, std::move(task));
  }
  void run_on_main(std::function<void()> work) override {
    ++shell_->main_loop_posts;
    // Runs at once on the caller's thread; the counter only shows how many posts were made.
    work();
  }

 private:
  FakeShell* shell_;
};

// Delegates to the shell so every build shares its counters and window map.
Result<std::shared_ptr<platform::Window>> FakeWindowBuilder::build() { return shell_->build_window(entry_); }

FakeShell::FakeShell(std::size_t pool_threads)
    : pool_(pool_threads), handle_(std::make_shared<FakeShellHandle>(this)) {}

// Waits for pool tasks before the members they may touch are destroyed; the pool's own destructor
// then joins its threads.
FakeShell::~FakeShell() { pool_.wait_idle(); }

std::shared_ptr<FakeWindow> FakeShell::add_window(const std::string& label) {
  auto window = std::make_shared<FakeWindow>(this, label);
  std::lock_guard lock(mutex_);
  // A label already present is replaced, and added windows never appear in built_labels().
  windows_[label] = window;
  return window;
}

std::shared_ptr<FakeWindow> FakeShell::window(const std::string& label) const {
  std::lock_guard lock(mutex_);
  const auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second;
}

std::vector<std::string> FakeShell::window_labels() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  // In label order, since windows_ is a std::map.
  for (const auto& [label, window] : windows_) out.push_back(label);
  return out;
}

std::vector<std::string> FakeShell::built_labels() const {
  std::lock_guard lock(mutex_);
  return built_;
}

void FakeShell::remove_window(const std::string& label) {
  std::lock_guard lock(mutex_);
  windows_.erase(label);
}

Result<std::shared_ptr<platform::Window>> FakeShell::build_window(const context::WindowConfiguration& entry) {
  // Called before counting and without the lock, so the hook may call back into the shell.
  if (on_build) on_build(entry.label);
  const int now = ++builds_in_progress_;
  int seen = max_concurrent_builds_;
  // Raises the maximum to at least now; a failed exchange reloads seen, and the loop ends once
  // seen is at least now. Example: two overlapping builds get now 1 and 2, leaving the maximum at
  // 2.
  while (now > seen && !max_concurrent_builds_.compare_exchange_weak(seen, now)) {
  }
  // Building a real window takes a while; the pause widens any race between openers.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // Decremented before the failure check, so failed builds also count towards the maximum.
  --builds_in_progress_;
  if (fail_build) return make_error("web view could not be created");
  auto window = std::make_shared<FakeWindow>(this, entry.label);
  // Copied at build time, so later changes to new_window_failures affect only later builds.
  window->failures = new_window_failures;
  {
    std::lock_guard lock(mutex_);
    // Only successful builds are listed.
    built_.push_back(entry.label);
    windows_[entry.label] = window;
  }
  return std::shared_ptr<platform::Window>(window);
}

// ---- files ----

FileSizeLimit::FileSizeLimit(std::size_t bytes) {
  struct sigaction ignore {};
  // SIGXFSZ would end the process when a write passes the limit; ignored, the write fails with an
  // error instead.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &previous_action_);
  ::getrlimit(RLIMIT_FSIZE, &previous_limit_);
  struct rlimit limited = previous_limit_;
  // Only the soft limit is lowered, and the previous limits are kept so the destructor can restore
  // them.
  limited.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &limited);
}

// The limit is restored before the signal action, so SIGXFSZ stops being ignored only once the old
// limit is back.
FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &previous_limit_);
  ::sigaction(SIGXFSZ, &previous_action_, nullptr);
}

}  // namespace tavik::testing
