// The shell's task pools at their end: queued tasks are destroyed unrun, running ones are
// waited for, and every thread the pools started is joined before stop() returns.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/linux/shell/task_pools.h"
#include "support/eventually.h"
#include "util/thread_names.h"

namespace tavik::shell {
namespace {

using namespace std::chrono_literals;
using tavik::testing::eventually;

std::size_t core_threads_named(const std::string& name) {
  std::size_t count = 0;
  for (const auto& running : running_core_threads()) count += running == name ? 1 : 0;
  return count;
}

TEST(TaskPool, StopDropsQueuedTasksAndJoinsItsWorkers) {
  TaskPool pool(2);
  EXPECT_TRUE(eventually([] { return core_threads_named("tavik:pool") == 2; }));
  // Both workers wait until every queued task has been destroyed, which only stop() does.
  auto queued = std::make_shared<int>(0);
  std::weak_ptr<int> watch = queued;
  std::atomic<int> ran{0};
  std::atomic<bool> saw_drop{true};
  for (int i = 0; i < 2; ++i)
    pool.spawn([watch, &ran, &saw_drop] {
      ++ran;
      if (!eventually([&] { return watch.expired(); })) saw_drop = false;
    });
  ASSERT_TRUE(eventually([&] { return ran == 2; }));
  for (int i = 0; i < 10; ++i) pool.spawn([queued, &ran] { ++ran; });
  queued.reset();

  pool.stop();
  EXPECT_TRUE(saw_drop);
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(core_threads_named("tavik:pool"), 0u);
}

TEST(TaskPool, TaskSpawnedAfterStopIsReleasedUnrun) {
  TaskPool pool(1);
  pool.stop();
  auto held = std::make_shared<int>(0);
  std::weak_ptr<int> watch = held;
  bool ran = false;
  pool.spawn([held = std::move(held), &ran] { ran = true; });
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(ran);
}

TEST(BlockingTasks, StopJoinsTheThreadOfEveryTaskStarted) {
  BlockingTasks tasks;
  std::atomic<int> ended{0};
  for (int i = 0; i < 3; ++i)
    (void)tasks.spawn([&ended] {
      std::this_thread::sleep_for(50ms);
      ++ended;
    });
  tasks.stop();
  EXPECT_EQ(ended, 3);
  EXPECT_EQ(core_threads_named("tavik:blocking"), 0u);
}

}  // namespace
}  // namespace tavik::shell
