#pragma once
// Store sealing keys that need no key ring: a fixed key, older keys that only open, a
// refusal when told to fail, the error of quitting when told to give up, and a ring that
// says a key may be missing when told so.

#include <string>
#include <vector>

#include "platform/store/sealed_envelope.h"
#include "platform/store/store_registry.h"

namespace tavik::testing {

class FixedKeyProtector final : public store::KeyProtector {
 public:
  // Protectors made with different fills hand out different keys (another user's store).
  explicit FixedKeyProtector(char fill = 'k') : key_(32, fill) {}
  Result<store::KeyRing> keys() override {
    if (fail_) return make_error("no key today");
    if (give_up_) return make_error(ErrorCode::Cancelled, "given up: the program is quitting");
    return store::KeyRing(key_, older_, missing_);
  }
  // Records the retired id and lets the key go.
  void retire(std::string_view id) override {
    retired.emplace_back(id);
    std::erase_if(older_, [id](const std::string& key) { return store::key_id(key) == id; });
  }
  void add_older(char fill) { older_.emplace_back(32, fill); }
  void fail(bool on) { fail_ = on; }
  void give_up(bool on) { give_up_ = on; }
  std::vector<std::string> retired;
  // A keeper that did not answer: files no key opens may open later.
  void missing(std::string why) { missing_ = std::move(why); }

 private:
  std::string key_;
  std::vector<std::string> older_;
  std::string missing_;
  bool fail_ = false;
  bool give_up_ = false;
};

}  // namespace tavik::testing
