#include <libsecret/secret.h>
#include <openssl/crypto.h>

#include <cstring>
#include <memory>

#include "platform/linux/secret/key_vault.h"

namespace tavik::secret {
namespace {

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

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

class SecretServiceVault final : public KeyVault {
 public:
  Result<std::optional<std::string>> lookup() override {
    GError* raw_error = nullptr;
    PasswordPtr password(
        secret_password_lookup_sync(&store_key_schema(), nullptr, &raw_error, "purpose", kPurpose, nullptr));
    ErrorPtr error(raw_error);
    if (error) return make_error(describe(error.get()));
    if (!password) return std::optional<std::string>{};
    return std::optional<std::string>(std::string(password.get()));
  }

  Result<void> store(const std::string& key_text) override {
    GError* raw_error = nullptr;
    const gboolean stored =
        secret_password_store_sync(&store_key_schema(), SECRET_COLLECTION_DEFAULT, "Tavik store key",
                                   key_text.c_str(), nullptr, &raw_error, "purpose", kPurpose, nullptr);
    ErrorPtr error(raw_error);
    if (!stored) return make_error(error ? describe(error.get()) : "the Secret Service refused the key");
    return {};
  }
};

}  // namespace

std::unique_ptr<KeyVault> make_secret_service_vault() { return std::make_unique<SecretServiceVault>(); }

}  // namespace tavik::secret
