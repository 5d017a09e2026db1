/*
 * Puts the sealing key at index 0 and the older keys after it in the order given. The destructor
 * wipes every key's bytes.
 */
#include "platform/store/key_ring.h"

#include <openssl/crypto.h>

namespace tavik::store {

KeyRing::KeyRing(std::string sealing_key, std::vector<std::string> older, std::string missing)
    : missing_(std::move(missing)) {
  keys_.reserve(older.size() + 1);
  keys_.push_back(std::move(sealing_key));
  for (auto& key : older) keys_.push_back(std::move(key));
}

KeyRing::~KeyRing() {
  for (auto& key : keys_) OPENSSL_cleanse(key.data(), key.size());
}

}  // namespace tavik::store
