// The shell's end: the exit hook cancels the long tasks first, then every thread of the
// pools is joined, the queued tasks (which hold the shell) are destroyed, and what the
// program gave the shell is released, all before shutdown() returns. No display needed:
// the shell is never started.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/shell/gtk_shell.h"
#include "support/eventually.h"
#include "support/recorders.h"
#include "util/thread_names.h"

namespace tavik::shell {
namespace {

using namespace std::chrono_literals;
using tavik::testing::eventually;

class Steps {
 public:
  void add(std::string step) {
    std::lock_guard lock(mutex_);
    steps_.push_back(std::move(step));
  }
  std::vector<std::string> all() const {
    std::lock_guard lock(mutex_);
    return steps_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> steps_;
};

std::shared_ptr<GtkShell> make_shell(ShellConfig config) {
  config.logger = std::make_shared<tavik::testing::RecordingLogger>();
  context::ApplicationContext context;
  context.config.identifier = "com.tavik.shutdownprobe";
  return GtkShell::create(std::move(context), std::move(config));
}

TEST(ShellShutdown, CancelsTheLongTaskThenJoinsItAndReleasesWhatTheProgramGave) {
  Steps steps;
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  auto given = std::make_shared<int>(0);
  std::weak_ptr<int> watch_given = given;
  ShellConfig config;
  config.on_exit = [&steps, cancelled, given] {
    steps.add("exit hook");
    *cancelled = true;
  };
  config.invoke_handler = [given](platform::CommandRequest&, std::shared_ptr<platform::ShellHandle>) { return false; };
  given.reset();
  auto shell = make_shell(std::move(config));

  std::atomic<bool> started{false};
  auto ended = shell->spawn_blocking([&steps, &started, cancelled] {
    started = true;
    steps.add(eventually([&] { return cancelled->load(); }) ? "task cancelled" : "task never cancelled");
  });
  ASSERT_TRUE(eventually([&] { return started.load(); }));

  shell->shutdown();
  EXPECT_EQ(steps.all(), (std::vector<std::string>{"exit hook", "task cancelled"}));
  EXPECT_EQ(ended.wait_for(0s), std::future_status::ready);
  EXPECT_TRUE(watch_given.expired()) << "the program's handlers outlive the shell's end";
  EXPECT_EQ(running_core_threads(), std::vector<std::string>{});
}

TEST(ShellShutdown, QueuedTasksAreDroppedAndNoLongerHoldTheShell) {
  auto shell = make_shell({});
  // Every worker waits until the tasks still queued have been destroyed, which only the
  // shutdown does; each task holds the shell, as the commands' tasks do.
  auto queued = std::make_shared<int>(0);
  std::weak_ptr<int> watch = queued;
  constexpr int kTasks = 64;
  std::atomic<int> ran{0};
  std::atomic<int> waits_ended{0};
  std::atomic<bool> saw_drop{true};
  for (int i = 0; i < kTasks; ++i) {
    shell->spawn([shell, queued, watch, &ran, &waits_ended, &saw_drop]() mutable {
      queued.reset();
      ++ran;
      if (!eventually([&] { return watch.expired(); })) saw_drop = false;
      ++waits_ended;
    });
  }
  queued.reset();
  ASSERT_TRUE(eventually([&] { return ran > 0; }));

  shell->shutdown();
  EXPECT_TRUE(saw_drop);
  EXPECT_LT(ran, kTasks);
  EXPECT_EQ(waits_ended, ran);
  EXPECT_EQ(shell.use_count(), 1);
  EXPECT_EQ(running_core_threads(), std::vector<std::string>{});
}

TEST(ShellShutdown, AfterTheEndNothingNewRuns) {
  auto shell = make_shell({});
  shell->shutdown();
  std::atomic<bool> ran{false};
  shell->spawn([&ran] { ran = true; });
  auto refused = shell->spawn_blocking([&ran] { ran = true; });
  EXPECT_THROW(refused.get(), std::future_error);
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace tavik::shell
