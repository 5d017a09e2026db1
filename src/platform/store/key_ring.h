#pragma once
// The keys that seal store files, and who keeps them.

#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace tavik::store {

// Every key the program holds: the first seals, the others only open files sealed before
// it took over. Wiped from memory when dropped.
class KeyRing {
 public:
  // `missing` says why a key may be absent (a keeper did not answer); empty when every
  // keeper answered.
  explicit KeyRing(std::string sealing_key, std::vector<std::string> older = {}, std::string missing = {});
  KeyRing(const KeyRing&) = default;
  KeyRing(KeyRing&&) = default;
  KeyRing& operator=(const KeyRing&) = delete;
  KeyRing& operator=(KeyRing&&) = delete;
  ~KeyRing();

  const std::string& sealing_key() const { return keys_.front(); }
  // The sealing key first, then the older ones.
  const std::vector<std::string>& keys() const { return keys_; }
  // Whether every keeper answered, so a file that none of these keys opens never will.
  bool complete() const { return missing_.empty(); }
  const std::string& missing() const { return missing_; }

 private:
  std::vector<std::string> keys_;
  std::string missing_;
};

// Keeps the 256-bit keys that seal store files (Secret Service, or a 0600 key file).
class KeyProtector {
 public:
  virtual ~KeyProtector() = default;
  // An error with ErrorCode::Cancelled when quitting gave up the asking: no key is known
  // then, not even that one is missing.
  virtual Result<KeyRing> keys() = 0;
  // No store file is sealed any more with the key of id `key_id`, which is not the
  // sealing key: a keeper may let it go.
  virtual void retire(std::string_view key_id) { (void)key_id; }
};

}  // namespace tavik::store
