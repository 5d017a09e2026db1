/*
 * Exercises TranscriptionSlot through its start, stop and shut_down calls and the console lines it
 * prints. Tasks are spawned through a supplied Spawner. A second start ends the first task before
 * the next begins, stop waits for the task to end, and after shut_down later starts spawn nothing.
 * FakeTasks provides bodies that log their start and end and count how many run at once. This lets
 * the tests check ordering and output, and check that tasks never overlap even when many threads
 * issue commands together.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "audio/transcription_slot.h"
#include "util/thread_names.h"
#include "fake_speech_server.h"
#include "test_doubles.h"
#include "support/eventually.h"

namespace tavik::audio {
namespace {

using namespace std::chrono_literals;
using testing::RecordingConsole;

// The slot prints the first line when a start replaces a held task, and the second when stop ends
// one.
constexpr const char* kStoppingPrevious = "Stopping previous transcription task...";
constexpr const char* kStoppingFromStop = "Stopping transcription from stop_transcription()";

// Fake transcriptions: each runs until its token is cancelled (or ends at once) and
// logs when it starts and ends.
class FakeTasks {
 public:
  // The body polls its token every millisecond, so a cancel ends it almost at once and the slot's
  // wait returns soon after.
  TranscriptionSlot::TaskBody runs_until_cancelled(std::string name) {
    return [this, name](CancellationToken token) {
      begin(name);
      while (!token.is_cancelled()) std::this_thread::sleep_for(1ms);
      end(name);
    };
  }
  // Ignores its token, so tests can cover a task that has already finished by the time the slot
  // stops it.
  TranscriptionSlot::TaskBody ends_at_once(std::string name) {
    return [this, name](CancellationToken) {
      begin(name);
      end(name);
    };
  }
  // Runs each task on a fresh thread through std::async with launch::async, and hands the slot the
  // future for that run.
  static TranscriptionSlot::Spawner own_thread() {
    return [](std::function<void()> task) { return std::async(std::launch::async, std::move(task)); };
  }
  std::vector<std::string> log() const {
    std::lock_guard lock(mutex_);
    return log_;
  }
  int running() const { return running_.load(); }
  int most_running() const { return most_running_.load(); }

 private:
  void begin(const std::string& name) {
    // Raises most_running_ to the new count. On failure compare_exchange_weak reloads seen, so the
    // loop stops once the stored peak is at least now. Example: two bodies begin together, the
    // counts 1 and 2 race, and the peak settles at 2.
    const int now = ++running_;
    int seen = most_running_.load();
    while (now > seen && !most_running_.compare_exchange_weak(seen, now)) {
    }
    std::lock_guard lock(mutex_);
    log_.push_back("start " + name);
  }
  void end(const std::string& name) {
    {
      // The end line is logged before running_ drops, so once running() reads 0 every end line is
      // already in the log.
      std::lock_guard lock(mutex_);
      log_.push_back("end " + name);
    }
    --running_;
  }

  mutable std::mutex mutex_;
  std::vector<std::string> log_;
  std::atomic<int> running_{0};
  std::atomic<int> most_running_{0};
};

class TranscriptionSlotTest : public ::testing::Test {
 protected:
  std::shared_ptr<RecordingConsole> console = std::make_shared<RecordingConsole>();
  FakeTasks tasks;
};

TEST_F(TranscriptionSlotTest, StopBeforeAnyStartPrintsNothing) {
  TranscriptionSlot slot(console);
  slot.stop();
  EXPECT_TRUE(console->out_lines().empty());
}

TEST_F(TranscriptionSlotTest, StartAgainStopsTheFirstBeforeTheSecondStarts) {
  TranscriptionSlot slot(console);
  slot.start(FakeTasks::own_thread(), tasks.runs_until_cancelled("a"));
  EXPECT_TRUE(console->out_lines().empty());
  slot.start(FakeTasks::own_thread(), tasks.runs_until_cancelled("b"));
  EXPECT_EQ(console->out_lines(), std::vector<std::string>{kStoppingPrevious});
  // The second start has returned and printed, but b's start line may still be coming from its new
  // thread, so the test waits for three entries.
  ASSERT_TRUE(testing::eventually([&] { return tasks.log().size() == 3; }));
  EXPECT_EQ(tasks.log(), (std::vector<std::string>{"start a", "end a", "start b"}));
  EXPECT_EQ(tasks.running(), 1);
}

TEST_F(TranscriptionSlotTest, StopTwicePrintsOnce) {
  TranscriptionSlot slot(console);
  slot.start(FakeTasks::own_thread(), tasks.runs_until_cancelled("a"));
  slot.stop();
  // No eventually here, because stop must block until the task body has returned.
  EXPECT_EQ(tasks.running(), 0);  // the stop waited for the task to end
  slot.stop();
  EXPECT_EQ(console->out_lines(), std::vector<std::string>{kStoppingFromStop});
}

TEST_F(TranscriptionSlotTest, TaskThatEndedByItselfIsStillStopped) {
  TranscriptionSlot slot(console);
  slot.start(FakeTasks::own_thread(), tasks.ends_at_once("a"));
  ASSERT_TRUE(testing::eventually([&] { return tasks.log().size() == 2; }));
  // Stop still prints although the body already ended, because the slot still holds the task. The
  // next start prints nothing because that stop emptied the slot.
  slot.stop();
  EXPECT_EQ(console->out_lines(), std::vector<std::string>{kStoppingFromStop});
  slot.start(FakeTasks::own_thread(), tasks.ends_at_once("b"));
  EXPECT_EQ(console->out_lines(), std::vector<std::string>{kStoppingFromStop});
}

TEST_F(TranscriptionSlotTest, TaskThatThrowsDoesNotBreakTheSlot) {
  TranscriptionSlot slot(console);
  // std::async keeps the exception in the future. Stop must absorb it and leave the slot usable
  // for b.
  slot.start(FakeTasks::own_thread(), [](CancellationToken) { throw std::runtime_error("boom"); });
  slot.stop();
  slot.start(FakeTasks::own_thread(), tasks.runs_until_cancelled("b"));
  EXPECT_EQ(console->out_lines(), std::vector<std::string>{kStoppingFromStop});
  EXPECT_TRUE(testing::eventually([&] { return tasks.running() == 1; }));
}

TEST_F(TranscriptionSlotTest, FailingSpawnLeavesTheSlotEmpty) {
  TranscriptionSlot slot(console);
  // A throwing spawner is reported on the error stream. The later stop prints nothing because no
  // task was held.
  slot.start([](std::function<void()>) -> std::future<void> { throw std::runtime_error("no threads"); },
             tasks.runs_until_cancelled("a"));
  EXPECT_EQ(console->err_lines(),
            std::vector<std::string>{"failed to start the transcription task: no threads"});
  slot.stop();
  EXPECT_TRUE(console->out_lines().empty());
}

TEST_F(TranscriptionSlotTest, NoTaskOutlivesTheSlot) {
  {
    // Destroying the slot with a task running must cancel and join it without printing a stop
    // line.
    TranscriptionSlot slot(console);
    slot.start(FakeTasks::own_thread(), tasks.runs_until_cancelled("a"));
  }
  EXPECT_EQ(tasks.running(), 0);
  EXPECT_TRUE(console->out_lines().empty());
}

TEST_F(TranscriptionSlotTest, ShutDownEndsTheTaskQuietlyAndLaterStartsStartNothing) {
  std::atomic<int> spawned{0};
  const TranscriptionSlot::Spawner counted = [&spawned](std::function<void()> task) {
    ++spawned;
    return std::async(std::launch::async, std::move(task));
  };
  {
    TranscriptionSlot slot(console);
    slot.start(counted, tasks.runs_until_cancelled("a"));
    slot.shut_down();
    EXPECT_EQ(tasks.running(), 0);  // it waited for the task to end
    // After shut_down this start must not reach the spawner, which the counter shows by staying at
    // 1.
    slot.start(counted, tasks.runs_until_cancelled("b"));
    slot.stop();
    EXPECT_EQ(spawned, 1);
  }
  EXPECT_EQ(tasks.log(), (std::vector<std::string>{"start a", "end a"}));
  EXPECT_TRUE(console->out_lines().empty());
  EXPECT_EQ(running_core_threads(), std::vector<std::string>{}) << "the slot's worker outlives it";
}

TEST_F(TranscriptionSlotTest, ShutDownBeforeAnyStartStartsNoThread) {
  TranscriptionSlot slot(console);
  slot.shut_down();
  slot.start(FakeTasks::own_thread(), tasks.runs_until_cancelled("a"));
  EXPECT_TRUE(tasks.log().empty());
  EXPECT_EQ(running_core_threads(), std::vector<std::string>{});
}

TEST_F(TranscriptionSlotTest, ConcurrentCommandsNeverRunTwoTasks) {
  {
    TranscriptionSlot slot(console);
    std::vector<std::thread> callers;
    for (int caller = 0; caller < 8; ++caller) {
      callers.emplace_back([&, caller] {
        for (int round = 0; round < 10; ++round) {
          // About a third of the calls are stops and the rest are starts, so stops and starts from
          // different callers interleave.
          if ((caller + round) % 3 == 0)
            slot.stop();
          else
            slot.start(FakeTasks::own_thread(),
                       tasks.runs_until_cancelled(std::to_string(caller) + "." + std::to_string(round)));
        }
      });
    }
    for (auto& caller : callers) caller.join();
    EXPECT_LE(tasks.running(), 1);
  }
  // most_running_ keeps the peak over the whole run, so even a brief overlap of two bodies would
  // fail here although the count ends at 0.
  EXPECT_EQ(tasks.most_running(), 1);
  EXPECT_EQ(tasks.running(), 0);
}

}  // namespace
}  // namespace tavik::audio
