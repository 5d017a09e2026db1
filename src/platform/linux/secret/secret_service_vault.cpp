#include <libsecret/secret.h>
#include <openssl/crypto.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/linux/glib/glib_ptr.h"
#include "platform/linux/secret/key_vault.h"

namespace tavik::secret {
namespace {

// secret_password_free wipes the text before freeing it.
struct PasswordFree {
  void operator()(gchar* password) const { secret_password_free(password); }
};
using PasswordPtr = std::unique_ptr<gchar, PasswordFree>;

const SecretSchema& store_key_schema() {
  static const SecretSchema schema = {
      "com.tavik.desktop.store-key",
      SECRET_SCHEMA_NONE,
      {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return schema;
}

constexpr const char* kPurpose = "store";

std::string describe(const GError* error) {
  return error != nullptr && error->message != nullptr ? error->message : "unknown Secret Service error";
}

// Cancels one call's cancellable when the wait runs out before the call returns.
class CallDeadline {
 public:
  explicit CallDeadline(std::chrono::milliseconds wait)
      : cancellable_(g_cancellable_new()), watch_([this, wait] {
          std::unique_lock lock(mutex_);
          if (!returned_changed_.wait_for(lock, wait, [this] { return returned_; }))
            g_cancellable_cancel(cancellable_.get());
        }) {}
  ~CallDeadline() {
    {
      std::lock_guard lock(mutex_);
      returned_ = true;
    }
    returned_changed_.notify_one();
    watch_.join();
  }
  CallDeadline(const CallDeadline&) = delete;
  CallDeadline& operator=(const CallDeadline&) = delete;

  GCancellable* cancellable() const { return cancellable_.get(); }
  bool passed() const { return g_cancellable_is_cancelled(cancellable_.get()) != FALSE; }

 private:
  glib::GObjectPtr<GCancellable> cancellable_;
  std::mutex mutex_;
  std::condition_variable returned_changed_;
  bool returned_ = false;
  std::thread watch_;  // last: it uses the members above
};

std::string wait_text(std::chrono::milliseconds wait) {
  if (wait.count() % 1000 == 0) return std::to_string(wait.count() / 1000) + " s";
  return std::to_string(wait.count()) + " ms";
}

class SecretServiceVault final : public KeyVault {
 public:
  explicit SecretServiceVault(std::chrono::milliseconds wait) : wait_(wait) {}

  Result<std::optional<std::string>> lookup() override {
    GError* raw_error = nullptr;
    CallDeadline deadline(wait_);
    PasswordPtr password(secret_password_lookup_sync(&store_key_schema(), deadline.cancellable(), &raw_error,
                                                     "purpose", kPurpose, nullptr));
    const glib::GErrorPtr error(raw_error);
    if (error) return make_error(failure_text(deadline, error.get()));
    if (!password) return std::optional<std::string>{};
    return std::optional<std::string>(std::string(password.get()));
  }

  Result<void> store(const std::string& key_text) override {
    GError* raw_error = nullptr;
    CallDeadline deadline(wait_);
    const gboolean stored =
        secret_password_store_sync(&store_key_schema(), SECRET_COLLECTION_DEFAULT, "Tavik store key",
                                   key_text.c_str(), deadline.cancellable(), &raw_error, "purpose", kPurpose, nullptr);
    const glib::GErrorPtr error(raw_error);
    if (!stored) return make_error(error ? failure_text(deadline, error.get()) : "the Secret Service refused the key");
    return {};
  }

 private:
  std::string failure_text(const CallDeadline& deadline, const GError* error) const {
    if (deadline.passed()) return "no answer within " + wait_text(wait_);
    return describe(error);
  }

  std::chrono::milliseconds wait_;
};

}  // namespace

std::unique_ptr<KeyVault> make_secret_service_vault(std::chrono::milliseconds wait) {
  return std::make_unique<SecretServiceVault>(wait);
}

}  // namespace tavik::secret
