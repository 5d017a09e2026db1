#pragma once
// The store key's keeper: asks the vault first, and when the vault does not answer keeps
// the key in a private key file instead, saying so once.

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/linux/secret/key_vault.h"
#include "platform/store/store_registry.h"

namespace tavik::secret {

// Receives one line when the key file is used in place of the vault. Never given the key.
using FallbackNotice = std::function<void(std::string_view)>;

std::shared_ptr<store::KeyProtector> make_vault_protector(std::unique_ptr<KeyVault> vault,
                                                          std::filesystem::path fallback_dir,
                                                          FallbackNotice notice);

}  // namespace tavik::secret
