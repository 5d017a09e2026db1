// The serial queue when the shell drops its draining task (the shell is ending): the
// queued jobs go with it, and the queue is not left thinking a task drains it.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "lib/serial_queue.h"
#include "support/fake_shell.h"

namespace tavik {
namespace {

TEST(SerialQueue, JobsOfADroppedDrainAreReleasedAndTheQueueStillWorks) {
  testing::FakeShell shell;
  auto queue = std::make_shared<SerialQueue>();
  shell.drop_spawned = true;
  auto held = std::make_shared<int>(0);
  std::weak_ptr<int> watch = held;
  std::atomic<int> ran{0};
  // A job holds the shell, as the commands' jobs do.
  queue->post(shell.handle(), [held = std::move(held), app = shell.handle(), &ran] { ++ran; });
  EXPECT_TRUE(watch.expired());

  shell.drop_spawned = false;
  queue->post(shell.handle(), [&ran] { ++ran; });
  shell.wait_idle();
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace tavik
