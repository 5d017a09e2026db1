/*
 * Keeps the sealing key text in the Secret Service through libsecret's blocking password calls,
 * each bounded both in time and by the program's quitting. Every lookup or store first refuses if
 * a stop was already requested. It then builds a CallDeadline whose cancellable goes into the
 * libsecret call: a watcher thread cancels it when the wait runs out, and a stop callback cancels
 * it at once on quit. After a failed call, failure() decides whether it was a quit, a timeout or
 * an error from the service, checking in that order.
 */
#include <libsecret/secret.h>
#include <openssl/crypto.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <stop_token>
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

// One static schema is shared by every call; its attribute list ends with the null-named entry
// that libsecret reads as the end.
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

struct CancelOnQuit {
  GCancellable* cancellable;
  void operator()() const { g_cancellable_cancel(cancellable); }
};

// Cancels one call's cancellable when the wait runs out before the call returns, or when
// the program quits meanwhile (at once, on the quitting thread).
class CallDeadline {
 public:
  // Member order matters here. on_quit_ is built from the cancellable, and if the stop was already
  // requested its callback runs here at once. The watcher starts last, once the mutex, condition
  // and flag exist. Example with a 25 s wait: a call that returns after 2 s lets the destructor
  // wake the watcher, which sees returned_ and leaves the cancellable alone. A call still running
  // at 25 s is cancelled, so libsecret returns with an error.
  CallDeadline(std::chrono::milliseconds wait, const std::stop_token& quitting)
      : cancellable_(g_cancellable_new()),
        on_quit_(quitting, CancelOnQuit{cancellable_.get()}),
        watch_([this, wait] {
          std::unique_lock lock(mutex_);
          if (!returned_changed_.wait_for(lock, wait, [this] { return returned_; }))
            g_cancellable_cancel(cancellable_.get());
        }) {}
  // Wakes and joins the watcher before any member is destroyed; on_quit_ then deregisters before
  // the cancellable it points to is released.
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
  // True after either a timeout or a quit has cancelled the call, so callers check quitting first
  // to tell the two apart.
  bool passed() const { return g_cancellable_is_cancelled(cancellable_.get()) != FALSE; }

 private:
  glib::GObjectPtr<GCancellable> cancellable_;
  // Deregistered before the cancellable goes; waits for a cancel running on another thread.
  std::stop_callback<CancelOnQuit> on_quit_;
  std::mutex mutex_;
  std::condition_variable returned_changed_;
  bool returned_ = false;
  std::thread watch_;  // last: it uses the members above
};

// 25000 ms reads "25 s"; 1500 ms reads "1500 ms".
std::string wait_text(std::chrono::milliseconds wait) {
  if (wait.count() % 1000 == 0) return std::to_string(wait.count() / 1000) + " s";
  return std::to_string(wait.count()) + " ms";
}

class SecretServiceVault final : public KeyVault {
 public:
  SecretServiceVault(std::stop_token quitting, std::chrono::milliseconds wait)
      : quitting_(std::move(quitting)), wait_(wait) {}

  Result<std::optional<std::string>> lookup() override {
    if (quitting_.stop_requested()) return quitting_error();
    GError* raw_error = nullptr;
    CallDeadline deadline(wait_, quitting_);
    PasswordPtr password(secret_password_lookup_sync(&store_key_schema(), deadline.cancellable(), &raw_error,
                                                     "purpose", kPurpose, nullptr));
    const glib::GErrorPtr error(raw_error);
    if (error) return failure(deadline, error.get());
    // A null password with no error means no item matches purpose=store, which is answered as an
    // empty optional rather than an error.
    if (!password) return std::optional<std::string>{};
    return std::optional<std::string>(std::string(password.get()));
  }

  Result<void> store(const std::string& key_text) override {
    if (quitting_.stop_requested()) return quitting_error();
    GError* raw_error = nullptr;
    CallDeadline deadline(wait_, quitting_);
    const gboolean stored =
        secret_password_store_sync(&store_key_schema(), SECRET_COLLECTION_DEFAULT, "Tavik store key",
                                   key_text.c_str(), deadline.cancellable(), &raw_error, "purpose", kPurpose, nullptr);
    const glib::GErrorPtr error(raw_error);
    // A false result can come without a GError; a quit in the meantime still answers the Cancelled
    // error rather than a refusal.
    if (!stored) {
      if (error) return failure(deadline, error.get());
      if (quitting_.stop_requested()) return quitting_error();
      return make_error("the Secret Service refused the key");
    }
    return {};
  }

 private:
  // Whatever failed while the program quits was given up by it, or no longer matters: a
  // failure then is never taken for a vault that does not answer.
  Error failure(const CallDeadline& deadline, const GError* error) const {
    // Quitting is checked before passed(): a quit also cancels the cancellable, and in the other
    // order it would be reported as a timeout.
    if (quitting_.stop_requested()) return quitting_error();
    if (deadline.passed()) return make_error("no answer within " + wait_text(wait_));
    return make_error(describe(error));
  }

  const std::stop_token quitting_;
  const std::chrono::milliseconds wait_;
};

}  // namespace

Error quitting_error() { return make_error(ErrorCode::Cancelled, "given up: the program is quitting"); }

std::unique_ptr<KeyVault> make_secret_service_vault(std::stop_token quitting, std::chrono::milliseconds wait) {
  return std::make_unique<SecretServiceVault>(std::move(quitting), wait);
}

}  // namespace tavik::secret
