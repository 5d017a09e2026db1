#include "platform/linux/secret/fallback_protector.h"

#include <openssl/crypto.h>

#include <mutex>
#include <optional>

#include "platform/linux/secret/key_file.h"
#include "platform/store/sealed_envelope.h"
#include "platform/store/store_name.h"
#include "platform/store/wiped_string.h"

namespace tavik::secret {
namespace {

void wipe(std::optional<std::string>& key) {
  if (key) OPENSSL_cleanse(key->data(), key->size());
  key.reset();
}

// The vault's key and the key file's key together: files sealed with either open, the
// vault's key seals, and the key file goes once nothing sealed with its key is left.
class VaultProtector final : public store::KeyProtector {
 public:
  VaultProtector(std::unique_ptr<KeyVault> vault, std::filesystem::path fallback_dir, FallbackNotice notice)
      : vault_(std::move(vault)),
        key_file_(std::move(fallback_dir) / std::string(store::kKeyFileName)),
        notice_(std::move(notice)) {}

  ~VaultProtector() override { wipe(older_file_key_); }

  // The keepers are asked once per process at most: the ring is kept in memory after the
  // first answer.
  Result<store::KeyRing> keys() override {
    std::lock_guard lock(mutex_);
    if (!ring_) {
      auto gathered = gather();
      if (!gathered) return gathered;
      ring_.emplace(std::move(gathered).value());
    }
    return *ring_;
  }

  void retire(std::string_view id) override {
    std::lock_guard lock(mutex_);
    if (!ring_ || !older_file_key_ || store::key_id(*older_file_key_) != id) return;
    // Only a key file that still holds the retired key goes; another process may have
    // written a new one meanwhile.
    auto on_disk = read_key_file(key_file_);
    if (on_disk && on_disk->has_value()) {
      const store::WipedString held(std::move(**on_disk));
      std::error_code ignored;
      if (held.view() == *older_file_key_) std::filesystem::remove(key_file_, ignored);
    }
    wipe(older_file_key_);
    std::string sealing = ring_->sealing_key();
    std::string missing = ring_->missing();
    ring_.reset();
    ring_.emplace(std::move(sealing), std::vector<std::string>{}, std::move(missing));
  }

 private:
  // A vault call given up by quitting ends the gathering with nothing written: it is
  // neither "no key" nor "no vault", and the next run asks again.
  Result<store::KeyRing> gather() {
    auto stored = vault_->lookup();
    if (!stored && stored.error_code() == ErrorCode::Cancelled) return stored.failure();
    if (!stored) return from_key_file_only(stored.error());
    std::optional<std::string> vault_key;
    if (stored->has_value()) {
      vault_key = key_from_text(**stored);  // an entry that holds no key protects nothing
      OPENSSL_cleanse((*stored)->data(), (*stored)->size());
    }

    std::string missing;
    std::optional<std::string> file_key;
    if (auto file = read_key_file(key_file_); file) {
      file_key = std::move(file).value();
    } else {
      // Files sealed with that key stay unopened, and are kept, until it can be read.
      missing = file.error();
      if (notice_) notice_(file.error() + "; the store files sealed with its key are kept until it can be read");
    }

    if (!vault_key) {
      // The vault answered without a key: it takes the key file's key, or a new one.
      auto placed = place_in_vault(file_key);
      if (!placed) {
        wipe(file_key);
        if (placed.error_code() == ErrorCode::Cancelled) return placed.failure();
        return from_key_file_only(placed.error());
      }
      vault_key = std::move(placed).value();
    }
    if (file_key && *file_key == *vault_key) {
      // The vault keeps this key now; the file's copy is not needed.
      std::error_code ignored;
      std::filesystem::remove(key_file_, ignored);
      wipe(file_key);
    }
    std::vector<std::string> older;
    if (file_key) {
      older.push_back(*file_key);
      older_file_key_ = std::move(file_key);
    }
    store::KeyRing ring(std::move(*vault_key), std::move(older), std::move(missing));
    wipe(vault_key);
    return ring;
  }

  // Stores `carried` (or a new key) in the vault and answers the key the vault then holds:
  // another process may have stored its own at the same moment, and the vault's copy wins.
  Result<std::string> place_in_vault(const std::optional<std::string>& carried) {
    std::string key;
    if (carried) {
      key = *carried;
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
      return saved.failure();
    }
    auto again = vault_->lookup();
    if (!again && again.error_code() == ErrorCode::Cancelled) {
      // Which key the vault kept is not known: nothing may be sealed with this one.
      OPENSSL_cleanse(key.data(), key.size());
      return again.failure();
    }
    if (again && again->has_value()) {
      auto winner = key_from_text(**again);
      OPENSSL_cleanse((*again)->data(), (*again)->size());
      if (winner && *winner != key) {
        OPENSSL_cleanse(key.data(), key.size());
        key = std::move(*winner);
      }
    }
    return key;
  }

  // No vault: the key file's key alone, made when there is none. The vault may hold the
  // key of files sealed before, so the ring says it may be missing one.
  Result<store::KeyRing> from_key_file_only(const std::string& vault_error) {
    if (!fallback_announced_) {
      fallback_announced_ = true;
      if (notice_)
        notice_("Secret Service not reachable (" + vault_error + "); keeping the store key in " +
                key_file_.string());
    }
    auto key = load_or_create_key_file(key_file_);
    if (!key) return key.failure();
    return store::KeyRing(std::move(key).value(), {}, "the Secret Service did not answer: " + vault_error);
  }

  std::unique_ptr<KeyVault> vault_;
  const std::filesystem::path key_file_;
  FallbackNotice notice_;
  std::mutex mutex_;
  std::optional<store::KeyRing> ring_;
  // The key file's key while it is an older key of the ring (the vault's key seals).
  std::optional<std::string> older_file_key_;
  bool fallback_announced_ = false;
};

}  // namespace

std::shared_ptr<store::KeyProtector> make_vault_protector(std::unique_ptr<KeyVault> vault,
                                                          std::filesystem::path fallback_dir,
                                                          FallbackNotice notice) {
  return std::make_shared<VaultProtector>(std::move(vault), std::move(fallback_dir), std::move(notice));
}

}  // namespace tavik::secret
