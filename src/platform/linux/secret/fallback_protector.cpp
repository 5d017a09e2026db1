#include "platform/linux/secret/fallback_protector.h"

#include <openssl/crypto.h>

#include <mutex>
#include <optional>

#include "platform/linux/secret/key_file.h"
#include "platform/store/sealed_envelope.h"
#include "platform/store/store_name.h"

namespace tavik::secret {
namespace {

class VaultProtector final : public store::KeyProtector {
 public:
  VaultProtector(std::unique_ptr<KeyVault> vault, std::filesystem::path fallback_dir, FallbackNotice notice)
      : vault_(std::move(vault)),
        key_file_(std::move(fallback_dir) / std::string(store::kKeyFileName)),
        notice_(std::move(notice)) {}

  ~VaultProtector() override {
    if (key_) OPENSSL_cleanse(key_->data(), key_->size());
  }

  // Asked once per process at most: the key is kept in memory after the first answer.
  Result<std::string> key() override {
    std::lock_guard lock(mutex_);
    if (!key_) {
      auto found = from_vault();
      if (!found) found = from_key_file(found.error());
      if (!found) return found;
      key_ = std::move(found).value();
    }
    return *key_;
  }

 private:
  Result<std::string> from_vault() {
    auto stored = vault_->lookup();
    if (!stored) return Error{stored.error()};
    if (stored->has_value()) {
      auto key = key_from_text(**stored);
      OPENSSL_cleanse((*stored)->data(), (*stored)->size());
      if (key) return std::move(*key);
      // An entry that holds no key protects nothing; a new key replaces it below.
    }

    // A key file left from a run without the Secret Service moves into the vault, so the
    // files it sealed stay readable.
    std::optional<std::string> carried = read_key_file(key_file_);
    std::string key;
    if (carried) {
      key = std::move(*carried);
    } else {
      auto fresh = generate_key();
      if (!fresh) return fresh;
      key = std::move(fresh).value();
    }
    std::string text = key_to_text(key);
    auto saved = vault_->store(text);
    OPENSSL_cleanse(text.data(), text.size());
    if (!saved) {
      OPENSSL_cleanse(key.data(), key.size());
      return Error{saved.error()};
    }
    // Another process may have stored its key at the same moment; the vault's copy wins.
    if (auto again = vault_->lookup(); again && again->has_value()) {
      auto winner = key_from_text(**again);
      OPENSSL_cleanse((*again)->data(), (*again)->size());
      if (winner && *winner != key) {
        OPENSSL_cleanse(key.data(), key.size());
        key = std::move(*winner);
      }
    }
    if (carried) {
      std::error_code ignored;
      std::filesystem::remove(key_file_, ignored);
    }
    return key;
  }

  Result<std::string> from_key_file(const std::string& vault_error) {
    if (!fallback_announced_) {
      fallback_announced_ = true;
      if (notice_)
        notice_("Secret Service not reachable (" + vault_error + "); keeping the store key in " +
                key_file_.string());
    }
    return load_or_create_key_file(key_file_);
  }

  std::unique_ptr<KeyVault> vault_;
  const std::filesystem::path key_file_;
  FallbackNotice notice_;
  std::mutex mutex_;
  std::optional<std::string> key_;
  bool fallback_announced_ = false;
};

}  // namespace

std::shared_ptr<store::KeyProtector> make_vault_protector(std::unique_ptr<KeyVault> vault,
                                                          std::filesystem::path fallback_dir,
                                                          FallbackNotice notice) {
  return std::make_shared<VaultProtector>(std::move(vault), std::move(fallback_dir), std::move(notice));
}

}  // namespace tavik::secret
