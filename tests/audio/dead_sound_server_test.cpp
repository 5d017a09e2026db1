// A transcription whose sound server dies: the page hears why, the transcription ends,
// and a new one starts once a server is back. The test runs a PulseAudio daemon of its
// own, so killing it leaves the test environment's server alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/capture.h"
#include "audio/stt.h"
#include "audio/transcription_commands.h"
#include "fake_speech_server.h"
#include "platform/linux/audio/pulse_host.h"
#include "test_doubles.h"
#include "support/eventually.h"


namespace tavik::audio {
namespace {

using namespace std::chrono_literals;

// Skips the test unless TAVIK_TEST_ENV is present in the environment. getenv returns null only
// when the variable is absent, so any value lets the test run.
#define REQUIRE_SOUND_SERVER() \
  if (!std::getenv("TAVIK_TEST_ENV")) GTEST_SKIP() << "runs under scripts/with-test-env.sh"

// A PulseAudio daemon with one null sink, listening on a socket in a private directory.
class PrivateSoundServer {
 public:
  // Writes the daemon's startup script. It opens a native-protocol socket at directory/native,
  // which is the path address() hands to clients. It then adds a 16 kHz mono s16le null sink named
  // speakers and makes that sink the default, so no sound hardware is needed.
  explicit PrivateSoundServer(const std::filesystem::path& directory) : directory_(directory) {
    std::filesystem::create_directories(directory_ / "runtime");
    // The runtime directory is limited to the owner before start() hands it to the daemon as
    // XDG_RUNTIME_DIR.
    std::filesystem::permissions(directory_ / "runtime", std::filesystem::perms::owner_all);
    std::ofstream(directory_ / "server.pa")
        << "load-module module-native-protocol-unix socket=" << (directory_ / "native").string() << "\n"
        << "load-module module-null-sink sink_name=speakers sink_properties=device.description=Speakers "
           "rate=16000 channels=1 format=s16le\n"
        << "set-default-sink speakers\n";
  }
  // Killing in the destructor means a failed ASSERT part way through a test does not leave the
  // daemon running.
  ~PrivateSoundServer() { kill(); }
  // Copying is deleted because two copies would both signal and reap the same pid.
  PrivateSoundServer(const PrivateSoundServer&) = delete;
  PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

  std::string address() const { return "unix:" + (directory_ / "native").string(); }

  // Starts the daemon and waits until it lists its sink.
  bool start() {
    const std::string config = (directory_ / "server.pa").string();
    const std::string log = "--log-target=file:" + (directory_ / "server.log").string();
    // --daemonize=no keeps pulseaudio as the spawned child, so pid_ is the daemon itself and
    // kill() can reap it. --exit-idle-time=-1 keeps it alive while no client is connected. -n
    // skips the default script, so only the -F script loads.
    std::vector<std::string> argv = {"/usr/bin/pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n",
                                     "--use-pid-file=no", "-F", config, log};
    // posix_spawn is given only these four variables as the whole environment. The daemon's
    // runtime, state and home therefore all lie under directory_.
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + (directory_ / "runtime").string(),
                                    "PULSE_RUNTIME_PATH=" + (directory_ / "runtime" / "pulse").string(),
                                    "PULSE_STATE_PATH=" + (directory_ / "state").string(),
                                    "HOME=" + directory_.string()};
    std::vector<char*> args;
    // The char pointers point into argv and env, so both vectors must outlive the posix_spawn
    // call. The trailing nullptr ends each list, as exec requires.
    for (auto& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The daemon's stderr goes to /dev/null, and its log goes to server.log through --log-target.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // posix_spawn returns an error number rather than setting errno. On success, pid_ holds the
    // child's pid.
    const int spawned = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      // Resetting pid_ here makes a later kill() do nothing.
      pid_ = -1;
      return false;
    }
    // Polls until a freshly made host, with a 1000 ms deadline, reaches the socket and sees a
    // default output device. If that never happens, start() returns false while pid_ still names
    // the child, and kill() or the destructor reaps it later.
    return testing::eventually([&] {
      auto host = platform::pulse::make_pulse_audio_host({address(), 1000ms, "Tavik test"});
      return host->default_output_device() != nullptr;
    });
  }

  // Kills the daemon without letting it say goodbye, as a crash does.
  void kill() {
    // A pid_ of -1 marks no running daemon. This is why the destructor does nothing after an
    // explicit kill().
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    // After the reap, pid_ is reset so start() can launch the daemon again in the same directory,
    // as the test does.
    pid_ = -1;
  }

 private:
  std::filesystem::path directory_;
  pid_t pid_ = -1;
};

class DeadSoundServerTest : public ::testing::Test {
 protected:
  DeadSoundServerTest()
      : sound(directory.path() / "sound"),
        speech({authority.issue_server({"localhost"}, {"127.0.0.1"}),
                testing::same_for_every_connection(testing::ConnectionScript{}), {}}),
        ca_file(authority.write_certificate(directory.path())) {}

  // Both capture sources get host factories bound to the private server's address. The environment
  // points the speech client at the fake server with the test key and CA file. console is shared
  // with the fixture so that listening_lines() sees what the handlers print.
  AudioCommandHandlers install() {
    AudioCommandHandlers handlers;
    TranscriptionOptions options;
    options.console = console;
    options.environment = testing::fixed_environment({{"SPEECH_ENDPOINT", speech.endpoint()},
                                                      {"SPEECH_KEY", std::string(testing::kTestSubscriptionKey)},
                                                      {"SPEECH_CA_FILE", ca_file.string()}});
    // The address is copied into the lambda, and each call of make_host builds a new host on that
    // address. A later start can therefore connect to a restarted daemon at the same socket.
    auto make_host = [address = sound.address()] {
      return platform::pulse::make_pulse_audio_host({address, 1000ms, "Tavik test"});
    };
    install_transcription_commands(handlers,
                                   {make_capture_opener(CaptureSource::SystemAudio, make_host),
                                    make_capture_opener(CaptureSource::Microphone, make_host)},
                                   std::move(options));
    return handlers;
  }

  // Counts the console lines equal to kListening. The test reads one such line per transcription
  // that reached listening.
  std::size_t listening_lines() const {
    const auto lines = console->out_lines();
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), testing::kListening));
  }

  testing::TempDirectory directory;
  PrivateSoundServer sound;
  testing::TestAuthority authority;
  testing::FakeSpeechServer speech;
  std::filesystem::path ca_file;
  std::shared_ptr<testing::RecordingConsole> console = std::make_shared<testing::RecordingConsole>();
};

// The text a page is expected to receive is the dumped JSON of an ErrorEvent carrying the given
// text.
std::string error_message(const std::string& text) { return to_json(ErrorEvent{text}).dump(); }

TEST_F(DeadSoundServerTest, KilledServerIsToldToThePageAndANewStartWorksOnceItIsBack) {
  REQUIRE_SOUND_SERVER();
  ASSERT_TRUE(sound.start());
  auto handlers = install();

  auto first_page = std::make_shared<testing::RecordingChannel>();
  ASSERT_TRUE(handlers.start_audio_transcription(nullptr, std::nullopt, first_page));
  ASSERT_TRUE(testing::eventually([&] { return listening_lines() == 1; }));

  // SIGKILL gives the daemon no chance to close its clients cleanly, so the capture sees the
  // connection cut.
  sound.kill();
  const std::string stopped = "capture stopped: Connection terminated";
  // The test waits for the first message, then requires that it is the only one: the same stop
  // text goes to the page as an ErrorEvent and to the console's error lines.
  ASSERT_TRUE(testing::eventually([&] { return !first_page->messages().empty(); }));
  EXPECT_EQ(first_page->texts(), std::vector<std::string>{error_message(stopped)});
  EXPECT_EQ(console->err_lines(), std::vector<std::string>{stopped});

  // With no server, a start is told so at once instead of waiting for one.
  auto second_page = std::make_shared<testing::RecordingChannel>();
  // The start command is still accepted with no server running. The failure arrives afterwards on
  // the page as an error message.
  ASSERT_TRUE(handlers.start_audio_transcription(nullptr, std::nullopt, second_page));
  ASSERT_TRUE(testing::eventually([&] { return !second_page->messages().empty(); }));
  EXPECT_EQ(second_page->texts(), std::vector<std::string>{error_message("No default output device found")});

  ASSERT_TRUE(sound.start());
  auto third_page = std::make_shared<testing::RecordingChannel>();
  ASSERT_TRUE(handlers.start_audio_transcription(nullptr, std::nullopt, third_page));
  // A count of 2 means the first and third starts each reached listening; the failed second start
  // added no listening line.
  ASSERT_TRUE(testing::eventually([&] { return listening_lines() == 2; }));
  // Audio flows again: the service receives the new turn's header and samples.
  ASSERT_TRUE(testing::eventually([&] {
    const auto seen = speech.connections();
    // At least two audio messages on the newest connection means the WAV header plus at least one
    // message of samples.
    return !seen.empty() && seen.back().first_audio_is_wav && seen.back().audio_messages >= 2;
  }));
  ASSERT_TRUE(handlers.stop_transcription());
  // Stopping through the command sends no error to the page.
  EXPECT_TRUE(third_page->messages().empty());
  EXPECT_EQ(first_page->messages().size(), 1u);  // nothing more reaches the first page
}

}  // namespace
}  // namespace tavik::audio
