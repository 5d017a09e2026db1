#include "silent_secret_service.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace tavik::secret::testing {
namespace {

constexpr const char* kSecretsName = "org.freedesktop.secrets";

// A session bus that lets anyone own any name and can start no services.
std::filesystem::path write_bus_config(const std::filesystem::path& dir) {
  const auto path = dir / "bus.conf";
  std::ofstream(path) << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" << dir.string() << R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
  return path;
}

}  // namespace

PrivateBus::PrivateBus(const std::filesystem::path& dir) {
  int address_pipe[2];
  if (::pipe(address_pipe) != 0) return;
  const std::string config = "--config-file=" + write_bus_config(dir).string();
  const std::string print = "--print-address=" + std::to_string(address_pipe[1]);
  std::vector<std::string> argv = {"/usr/bin/dbus-daemon", config, print, "--nofork"};
  std::vector<char*> args;
  for (auto& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, address_pipe[0]);
  // It complains that an unprivileged user cannot raise its file limit; harmless here.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(address_pipe[1]);
  // The daemon prints its address once it listens.
  char c = 0;
  while (pid_ > 0 && ::read(address_pipe[0], &c, 1) == 1 && c != '\n') address_ += c;
  ::close(address_pipe[0]);
}

PrivateBus::~PrivateBus() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

SilentSecretService::SilentSecretService(const std::string& bus_address) {
  GError* error = nullptr;
  connection_ = g_dbus_connection_new_for_address_sync(
      bus_address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (connection_ == nullptr) {
    g_error_free(error);
    return;
  }
  filter_ = g_dbus_connection_add_filter(connection_, &SilentSecretService::drop_calls, this, nullptr);
  GVariant* reply = g_dbus_connection_call_sync(
      connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", kSecretsName, 4u /* DO_NOT_QUEUE */), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
      -1, nullptr, &error);
  if (reply == nullptr) {
    g_error_free(error);
    return;
  }
  guint32 outcome = 0;
  g_variant_get(reply, "(u)", &outcome);
  g_variant_unref(reply);
  owns_name_ = outcome == 1;  // primary owner
}

SilentSecretService::~SilentSecretService() {
  if (connection_ == nullptr) return;
  // Closed first, so no call is still arriving while the filter goes.
  g_dbus_connection_close_sync(connection_, nullptr, nullptr);
  g_dbus_connection_remove_filter(connection_, filter_);
  g_object_unref(connection_);
}

GDBusMessage* SilentSecretService::drop_calls(GDBusConnection*, GDBusMessage* message, gboolean incoming,
                                              gpointer self) {
  if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL) return message;
  static_cast<SilentSecretService*>(self)->dropped_++;
  g_object_unref(message);
  return nullptr;
}

}  // namespace tavik::secret::testing
