#pragma once
// Waits for a condition that another thread makes true, polling it every millisecond for
// at most a generous while, so that a loaded machine does not fail a test:
//
//   ASSERT_TRUE(tavik::testing::eventually([&] { return started.load(); }));

#include <chrono>
#include <thread>

namespace tavik::testing {

template <class Done>
bool eventually(Done done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace tavik::testing
