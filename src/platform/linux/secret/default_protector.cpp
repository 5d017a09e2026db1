// The protector the shell uses: the Secret Service, else a key file in the data directory.

#include "platform/linux/secret/fallback_protector.h"
#include "platform/linux/secret/key_vault.h"
#include "platform/store/store_registry.h"

namespace tavik::store {

std::shared_ptr<KeyProtector> make_default_protector(const std::filesystem::path& fallback_dir,
                                                     std::stop_token quitting) {
  return secret::make_vault_protector(secret::make_secret_service_vault(std::move(quitting)), fallback_dir,
                                      standard_error_notice());
}

}  // namespace tavik::store
