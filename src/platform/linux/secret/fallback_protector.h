#pragma once
// The store keys' keeper: the vault's key seals, and a private key file serves when the
// vault does not answer (saying so once). A key file left from such a run stays beside
// the vault's key, opening what it sealed, until no store file is sealed with it. A vault
// call given up by quitting makes keys() answer that error (ErrorCode::Cancelled) with no
// key made, stored or written, and no key file moved.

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
