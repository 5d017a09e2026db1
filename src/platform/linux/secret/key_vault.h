#pragma once
// A place outside the data directory that can keep the store's sealing key (the
// Secret Service). The key travels as base64 text.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "util/result.h"

namespace tavik::secret {

class KeyVault {
 public:
  virtual ~KeyVault() = default;
  // The stored key text, nothing when none is stored, or an error when the vault does
  // not answer.
  virtual Result<std::optional<std::string>> lookup() = 0;
  virtual Result<void> store(const std::string& key_text) = 0;
};

// How long one Secret Service call may take: D-Bus's usual limit. A keyring that asks
// for a password nobody gives would otherwise hold the call for good.
inline constexpr std::chrono::milliseconds kSecretServiceWait = std::chrono::seconds(25);

// The Secret Service over D-Bus: schema "com.tavik.desktop.store-key", attribute
// purpose=store. A call that has no answer within `wait` is given up and answers an error.
std::unique_ptr<KeyVault> make_secret_service_vault(std::chrono::milliseconds wait = kSecretServiceWait);

}  // namespace tavik::secret
