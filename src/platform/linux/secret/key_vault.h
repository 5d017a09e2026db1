#pragma once
// A place outside the data directory that can keep the store's sealing key (the
// Secret Service). The key travels as base64 text.

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "util/result.h"

namespace tavik::secret {

class KeyVault {
 public:
  virtual ~KeyVault() = default;
  // The stored key text, nothing when none is stored, or an error when the vault does
  // not answer. A call given up because the program is quitting answers an error with
  // ErrorCode::Cancelled: it says nothing about the vault or the key.
  virtual Result<std::optional<std::string>> lookup() = 0;
  virtual Result<void> store(const std::string& key_text) = 0;
};

// How long one Secret Service call may take: D-Bus's usual limit. A keyring that asks
// for a password nobody gives would otherwise hold the call for good.
inline constexpr std::chrono::milliseconds kSecretServiceWait = std::chrono::seconds(25);

// The Secret Service over D-Bus: schema "com.tavik.desktop.store-key", attribute
// purpose=store. A call that has no answer within `wait` is given up and answers an error;
// one running when `quitting` is stopped is given up at once, and later calls are not made.
std::unique_ptr<KeyVault> make_secret_service_vault(std::stop_token quitting,
                                                    std::chrono::milliseconds wait = kSecretServiceWait);

// The error of a call given up because the program is quitting.
Error quitting_error();

}  // namespace tavik::secret
