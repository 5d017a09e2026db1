#pragma once
// A key vault in memory that can be made unreachable, as a Secret Service that does not
// answer.

#include <memory>
#include <optional>
#include <string>

#include "platform/linux/secret/key_vault.h"

namespace tavik::testing {

// The vault's state, shared by every vault object made over it (like one Secret Service).
struct VaultState {
  bool reachable = true;
  std::optional<std::string> stored;
  int stores = 0;
  int lookups = 0;
};

class FakeVault final : public secret::KeyVault {
 public:
  explicit FakeVault(std::shared_ptr<VaultState> state) : state_(std::move(state)) {}
  Result<std::optional<std::string>> lookup() override {
    ++state_->lookups;
    if (!state_->reachable) return make_error("no answer within 25 s");
    return state_->stored;
  }
  Result<void> store(const std::string& key_text) override {
    if (!state_->reachable) return make_error("no answer within 25 s");
    ++state_->stores;
    state_->stored = key_text;
    return {};
  }

 private:
  std::shared_ptr<VaultState> state_;
};

}  // namespace tavik::testing
