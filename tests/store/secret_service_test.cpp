// The store key in a real Secret Service (gnome-keyring on the test session bus), and
// the key file when no Secret Service answers. Needs scripts/with-test-env.sh.

#include <fcntl.h>
#include <gio/gio.h>
#include <libsecret/secret.h>
#include <openssl/sha.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "platform/linux/secret/key_file.h"
#include "platform/store/store_name.h"
#include "platform/store/store_registry.h"
#include "silent_secret_service.h"
#include "support/files.h"
#include "support/temp_directory.h"

extern char** environ;

namespace tavik::secret {
namespace {

using tavik::testing::TempDirectory;

std::vector<std::string> environment_with(const std::map<std::string, std::string>& overrides) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    if (!overrides.contains(entry.substr(0, entry.find('=')))) env.push_back(entry);
  }
  for (const auto& [name, value] : overrides) env.push_back(name + "=" + value);
  return env;
}

std::vector<char*> c_strings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

std::string drain(int fd) {
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return out;
}

struct ProcessOutput {
  int status = -1;
  std::string out;
  std::string err;
};

ProcessOutput run(std::vector<std::string> argv, const std::map<std::string, std::string>& env_overrides) {
  int out_pipe[2];
  int err_pipe[2];
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
  posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
  auto env = environment_with(env_overrides);
  auto envp = c_strings(env);
  auto args = c_strings(argv);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  ProcessOutput result;
  result.out = drain(out_pipe[0]);
  result.err = drain(err_pipe[0]);
  if (rc != 0) return result;
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string fingerprint(const std::string& key) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(key.data()), key.size(), digest);
  std::string hex;
  char two[3];
  for (unsigned char byte : digest) {
    std::snprintf(two, sizeof two, "%02x", byte);
    hex += two;
  }
  return hex + "\n";
}

// A gnome-keyring daemon with a fresh, unlocked login keyring, stopped on destruction.
class KeyringDaemon {
 public:
  explicit KeyringDaemon(const std::filesystem::path& data_home) {
    int in_pipe[2];
    if (::pipe(in_pipe) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    posix_spawn_file_actions_addclose(&actions, in_pipe[1]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> argv = {"/usr/bin/gnome-keyring-daemon", "--foreground", "--replace", "--unlock",
                                     "--components=secrets"};
    auto env = environment_with({{"XDG_DATA_HOME", data_home.string()}});
    auto args = c_strings(argv);
    auto envp = c_strings(env);
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in_pipe[0]);
    // An empty password line: the daemon creates and unlocks a login keyring with it,
    // which becomes the default collection, so storing a secret needs no prompt.
    if (::write(in_pipe[1], "\n", 1) != 1) ADD_FAILURE() << "cannot pass the keyring password";
    ::close(in_pipe[1]);
  }
  KeyringDaemon(const KeyringDaemon&) = delete;
  KeyringDaemon& operator=(const KeyringDaemon&) = delete;
  ~KeyringDaemon() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

// Waits until the name has an owner, without starting a service through activation.
bool wait_for_bus_name(const char* name) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    g_error_free(error);
    return false;
  }
  bool owned = false;
  for (int i = 0; i < 100 && !owned; ++i) {
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name),
                                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (reply != nullptr) {
      gboolean has_owner = FALSE;
      g_variant_get(reply, "(b)", &has_owner);
      g_variant_unref(reply);
      owned = has_owner;
    }
    if (!owned) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  g_object_unref(bus);
  return owned;
}

int stored_key_items() {
  static const SecretSchema schema = {
      "com.tavik.desktop.store-key",
      SECRET_SCHEMA_NONE,
      {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  GError* error = nullptr;
  GList* items = secret_password_search_sync(&schema, SECRET_SEARCH_ALL, nullptr, &error, "purpose", "store", nullptr);
  if (error != nullptr) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
    return -1;
  }
  const int count = static_cast<int>(g_list_length(items));
  g_list_free_full(items, g_object_unref);
  return count;
}

// A Secret Service that never answers, on a private bus of its own in a fresh folder.
struct SilentKeyring {
  TempDirectory temp{"tavik-store"};
  testing::PrivateBus bus{temp.path()};
  testing::SilentSecretService service{bus.address()};

  bool ready() const { return !bus.address().empty() && service.owns_name(); }
  std::filesystem::path store_dir() const { return temp.path() / "share" / "com.tavik.desktop"; }
  std::map<std::string, std::string> probe_env() const { return {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}}; }
};

void require_test_environment() {
  if (std::getenv("TAVIK_TEST_ENV") == nullptr) GTEST_SKIP() << "needs scripts/with-test-env.sh";
}

TEST(SecretServiceKey, IsCreatedOnceInTheKeyringAndReused) {
  require_test_environment();
  if (::access("/usr/bin/gnome-keyring-daemon", X_OK) != 0) GTEST_SKIP() << "gnome-keyring is not installed";
  TempDirectory temp{"tavik-store"};
  KeyringDaemon daemon(temp.path() / "keyring-data");
  ASSERT_TRUE(daemon.started());
  ASSERT_TRUE(wait_for_bus_name("org.freedesktop.secrets")) << "gnome-keyring did not come up";

  const auto store_dir = temp.path() / "store";
  auto first = store::make_default_protector(store_dir, {})->keys();
  ASSERT_TRUE(first) << first.error();
  auto second = store::make_default_protector(store_dir, {})->keys();
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(first->keys(), second->keys());
  EXPECT_EQ(first->keys().size(), 1u);
  EXPECT_EQ(stored_key_items(), 1);
  EXPECT_FALSE(std::filesystem::exists(store_dir / std::string(store::kKeyFileName)));

  // A separate process finds the same key.
  auto probe = run({TAVIK_KEY_PROBE, store_dir.string()}, {});
  EXPECT_EQ(probe.status, 0) << probe.err;
  EXPECT_EQ(probe.out, fingerprint(first->sealing_key()));
  EXPECT_EQ(stored_key_items(), 1);
}

TEST(SecretServiceKey, FallsBackToAPrivateKeyFileWhenNoSecretServiceAnswers) {
  require_test_environment();
  TempDirectory temp{"tavik-store"};
  const auto store_dir = temp.path() / "share" / "com.tavik.desktop";
  const std::map<std::string, std::string> no_bus = {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tavik-bus"}};

  auto first = run({TAVIK_KEY_PROBE, store_dir.string()}, no_bus);
  ASSERT_EQ(first.status, 0) << first.err;
  const auto key_file = store_dir / std::string(store::kKeyFileName);
  ASSERT_TRUE(std::filesystem::exists(key_file));
  EXPECT_EQ(tavik::testing::file_mode(key_file), 0600u);
  EXPECT_EQ(tavik::testing::file_mode(store_dir), 0700u);
  auto key = read_key_file(key_file).value();
  ASSERT_TRUE(key);
  EXPECT_EQ(first.out, fingerprint(*key));
  EXPECT_NE(first.err.find("Secret Service not reachable"), std::string::npos) << first.err;
  EXPECT_EQ(first.err.find(tavik::testing::read_file(key_file).substr(0, 20)), std::string::npos);

  auto second = run({TAVIK_KEY_PROBE, store_dir.string()}, no_bus);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, first.out);
}

// A keyring that never answers (one waiting on a password prompt nobody answers) holds
// each call only as long as the wait; then the key file serves, as when there is no
// Secret Service at all, and the reason goes to standard error.
TEST(SecretServiceKey, FallsBackToTheKeyFileWhenTheKeyringNeverAnswers) {
  if (::access("/usr/bin/dbus-daemon", X_OK) != 0) GTEST_SKIP() << "dbus-daemon is not installed";
  struct Case {
    const char* what;
    bool returning_user;  // a key file from an earlier run is there
  };
  for (const Case& row : {Case{"first run", false}, Case{"returning user", true}}) {
    SCOPED_TRACE(row.what);
    SilentKeyring keyring;
    ASSERT_TRUE(keyring.ready()) << "the private bus or the silent keyring did not start";

    const auto store_dir = keyring.store_dir();
    const auto key_file = store_dir / std::string(store::kKeyFileName);
    std::optional<std::string> earlier;
    if (row.returning_user) {
      earlier = generate_key().value();
      std::filesystem::create_directories(store_dir);
      tavik::testing::write_file(key_file, key_to_text(*earlier));
    }

    auto probe = run({TAVIK_KEY_PROBE, store_dir.string(), "300"}, keyring.probe_env());
    ASSERT_EQ(probe.status, 0) << probe.err;
    EXPECT_GT(keyring.service.calls_dropped(), 0) << "the probe never asked the keyring";
    EXPECT_NE(probe.err.find("Secret Service not reachable (no answer within 300 ms)"), std::string::npos)
        << probe.err;
    const auto key = read_key_file(key_file).value();
    ASSERT_TRUE(key);
    EXPECT_EQ(tavik::testing::file_mode(key_file), 0600u);
    EXPECT_EQ(probe.out, fingerprint(*key));
    if (earlier) {
      EXPECT_EQ(*key, *earlier);
    }
  }
}

// Quitting while the keyring holds a call (an unlock prompt left open) ends the call at
// once, however long the wait would be: the asking is given up, with no key file made and
// nothing said about an unreachable Secret Service.
TEST(SecretServiceKey, QuittingGivesUpACallTheKeyringHoldsAtOnce) {
  if (::access("/usr/bin/dbus-daemon", X_OK) != 0) GTEST_SKIP() << "dbus-daemon is not installed";
  SilentKeyring keyring;
  ASSERT_TRUE(keyring.ready()) << "the private bus or the silent keyring did not start";

  const auto store_dir = keyring.store_dir();
  const auto started = std::chrono::steady_clock::now();
  // The usual 25 s wait; the quit comes after 300 ms, while the keyring holds the lookup.
  auto probe = run({TAVIK_KEY_PROBE, store_dir.string(), "25000", "300"}, keyring.probe_env());
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(probe.status, 3) << probe.err;
  EXPECT_GT(keyring.service.calls_dropped(), 0) << "the probe never asked the keyring";
  // Far below the wait, and far above the quit, so that a loaded machine does not fail it.
  EXPECT_LT(took, std::chrono::seconds(10));
  EXPECT_NE(probe.err.find("the program is quitting"), std::string::npos) << probe.err;
  EXPECT_EQ(probe.err.find("Secret Service not reachable"), std::string::npos) << probe.err;
  EXPECT_TRUE(probe.out.empty()) << probe.out;
  EXPECT_FALSE(std::filesystem::exists(store_dir / std::string(store::kKeyFileName)));
}

}  // namespace
}  // namespace tavik::secret
