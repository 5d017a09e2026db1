#pragma once
// A Secret Service that never answers, on a private message bus of its own: the bus
// daemon has no service files, so nothing else can start in its place, and the fake
// owns org.freedesktop.secrets but drops every call made to it, as a keyring waiting on
// a password prompt nobody answers would.

#include <gio/gio.h>
#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace tavik::secret::testing {

// A dbus-daemon on a socket in `dir`, stopped on destruction.
class PrivateBus {
 public:
  explicit PrivateBus(const std::filesystem::path& dir);
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // Empty when the daemon did not start.
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

class SilentSecretService {
 public:
  explicit SilentSecretService(const std::string& bus_address);
  ~SilentSecretService();
  SilentSecretService(const SilentSecretService&) = delete;
  SilentSecretService& operator=(const SilentSecretService&) = delete;

  bool owns_name() const { return owns_name_; }
  // Calls that reached the service and were left unanswered.
  int calls_dropped() const { return dropped_.load(); }

 private:
  static GDBusMessage* drop_calls(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer self);

  GDBusConnection* connection_ = nullptr;
  guint filter_ = 0;
  bool owns_name_ = false;
  std::atomic<int> dropped_{0};
};

}  // namespace tavik::secret::testing
