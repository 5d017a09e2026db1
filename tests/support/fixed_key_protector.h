#pragma once
// A store sealing key that needs no key ring: a fixed key, or a refusal when told to fail.

#include <string>

#include "platform/store/store_registry.h"

namespace tavik::testing {

class FixedKeyProtector final : public store::KeyProtector {
 public:
  // Protectors made with different fills hand out different keys (another user's store).
  explicit FixedKeyProtector(char fill = 'k') : key_(32, fill) {}
  Result<std::string> key() override {
    if (fail_) return make_error("no key today");
    return key_;
  }
  void fail(bool on) { fail_ = on; }

 private:
  std::string key_;
  bool fail_ = false;
};

}  // namespace tavik::testing
