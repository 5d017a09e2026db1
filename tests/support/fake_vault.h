#pragma once
// A key vault in memory that can be made unreachable, as a Secret Service that does not
// answer, or made to hold its calls until the program quits, as one waiting on an unlock
// prompt nobody answers.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "platform/linux/secret/key_vault.h"

namespace tavik::testing {

// The vault's state, shared by every vault object made over it (like one Secret Service).
struct VaultState {
  bool reachable = true;
  std::optional<std::string> stored;
  int stores = 0;
  int lookups = 0;
  // Calls from this one on (counting lookups and stores from 1) wait until quitting.
  std::optional<int> holds_from_call;
  std::atomic<int> calls{0};
  std::atomic<int> held{0};  // calls waiting now
};

class FakeVault final : public secret::KeyVault {
 public:
  explicit FakeVault(std::shared_ptr<VaultState> state, std::stop_token quitting = {})
      : state_(std::move(state)), quitting_(std::move(quitting)) {}
  Result<std::optional<std::string>> lookup() override {
    if (auto given_up = hold()) return *given_up;
    ++state_->lookups;
    if (!state_->reachable) return make_error("no answer within 25 s");
    return state_->stored;
  }
  Result<void> store(const std::string& key_text) override {
    if (auto given_up = hold()) return *given_up;
    if (!state_->reachable) return make_error("no answer within 25 s");
    ++state_->stores;
    state_->stored = key_text;
    return {};
  }

 private:
  // The quitting error once the program quits; a held call waits for that.
  std::optional<Error> hold() {
    if (quitting_.stop_requested()) return secret::quitting_error();
    const int call = ++state_->calls;
    if (!state_->holds_from_call || call < *state_->holds_from_call) return std::nullopt;
    ++state_->held;
    std::mutex mutex;
    std::condition_variable_any quit;
    std::unique_lock lock(mutex);
    quit.wait(lock, quitting_, [] { return false; });
    --state_->held;
    return secret::quitting_error();
  }

  std::shared_ptr<VaultState> state_;
  std::stop_token quitting_;
};

}  // namespace tavik::testing
