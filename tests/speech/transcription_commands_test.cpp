// The three commands as the dispatcher calls them, with the stand-in speech service.
#include <gtest/gtest.h>

#include <thread>

#include "audio/transcription_commands.h"
#include "fake_speech_server.h"
#include "test_doubles.h"
#include "support/eventually.h"

namespace tavik::audio {
namespace {

using testing::ConnectionScript;
using testing::FakeSpeechServer;
using testing::RecordingChannel;
using testing::RecordingConsole;

using testing::kListening;

// Fixture wiring install_transcription_commands to two counted audio sources, a recording console
// and a local speech service. The service's certificate is issued by a test authority and written
// out as a CA file.
class TranscriptionCommandsTest : public ::testing::Test {
 protected:
  // Members initialize in declaration order, so directory and authority must stay declared before
  // server and ca_file, which use them. Every connection to the server follows the same empty
  // script.
  TranscriptionCommandsTest()
      : server({authority.issue_server({"localhost"}, {"127.0.0.1"}),
                testing::same_for_every_connection(ConnectionScript{}), {}}),
        ca_file(authority.write_certificate(directory.path())) {}

  // Keeps the returned commands so tests can call shut_down. The first opener is system audio and
  // the second the microphone, as the openings checks below confirm.
  AudioCommandHandlers install(std::map<std::string, std::string> env) {
    AudioCommandHandlers handlers;
    TranscriptionOptions options;
    options.console = console;
    options.environment = testing::fixed_environment(std::move(env));
    commands = install_transcription_commands(handlers, {system_audio.opener(), microphone.opener()},
                                              std::move(options));
    return handlers;
  }
  // Environment under which the service is reachable: its endpoint, the test key and the CA file
  // that trusts its certificate.
  std::map<std::string, std::string> reachable() const {
    return {{"SPEECH_ENDPOINT", server.endpoint()},
            {"SPEECH_KEY", std::string(testing::kTestSubscriptionKey)},
            {"SPEECH_CA_FILE", ca_file.string()}};
  }
  // Counts listening lines so far; each transcription prints one once its first audio has left for
  // the service.
  size_t listening_lines() const {
    const auto lines = console->out_lines();
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), kListening));
  }

  testing::TempDirectory directory;
  testing::TestAuthority authority;
  FakeSpeechServer server;
  std::filesystem::path ca_file;
  testing::FakeAudioSource system_audio;
  testing::FakeAudioSource microphone;
  std::shared_ptr<RecordingConsole> console = std::make_shared<RecordingConsole>();
  std::shared_ptr<TranscriptionCommands> commands;
};

TEST_F(TranscriptionCommandsTest, StopAsTheFirstCommandAnswersNullQuietly) {
  auto handlers = install(reachable());
  // Stopping with nothing ever started answers null and prints nothing, not even the stopping
  // line.
  auto answer = handlers.stop_transcription();
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->is_null());
  EXPECT_TRUE(console->out_lines().empty());
}

TEST_F(TranscriptionCommandsTest, StartingTheOtherKindStopsTheFirst) {
  auto handlers = install(reachable());
  auto page_one = std::make_shared<RecordingChannel>();
  auto page_two = std::make_shared<RecordingChannel>();

  // Start answers null at once while the task runs on, so the test waits for its listening line.
  auto first = handlers.start_audio_transcription(nullptr, std::nullopt, page_one);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->is_null());
  ASSERT_TRUE(testing::eventually([&] { return listening_lines() == 1; }));

  // Starting the other kind stops the first task before the new one starts, which the order of the
  // four lines below shows.
  auto second = handlers.start_mic_transcription(nullptr, std::string("Any Mic Name"), page_two);
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->is_null());
  ASSERT_TRUE(testing::eventually([&] { return listening_lines() == 2; }));

  const auto lines = console->out_lines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], kListening);
  EXPECT_EQ(lines[1], "Stopping previous transcription task...");
  EXPECT_EQ(lines[2], "Transcription task cancelled");
  EXPECT_EQ(lines[3], kListening);
  // Each source is opened once: the second start did not reopen system audio.
  EXPECT_EQ(system_audio.openings(), 1);
  EXPECT_EQ(microphone.openings(), 1);

  // The first stop ends the microphone task and prints two lines. The second finds nothing running
  // and prints nothing, so exactly two lines follow the first four.
  ASSERT_TRUE(handlers.stop_transcription());
  ASSERT_TRUE(handlers.stop_transcription());
  const auto after = console->out_lines();
  EXPECT_EQ(std::vector<std::string>(after.begin() + 4, after.end()),
            (std::vector<std::string>{"Stopping transcription from stop_transcription()",
                                      "Transcription task cancelled"}));
}

TEST_F(TranscriptionCommandsTest, StartWhoseTaskFailsStillAnswersNull) {
  // With no key the task fails on its own thread after start has already answered.
  auto handlers = install({});  // no key
  auto page = std::make_shared<RecordingChannel>();
  auto answer = handlers.start_audio_transcription(nullptr, std::string("ignored"), page);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->is_null());
  // Waits for the failure line, so the stop below finds a task that has already ended.
  ASSERT_TRUE(testing::eventually([&] { return !console->err_lines().empty(); }));
  ASSERT_TRUE(handlers.stop_transcription());
  // Stopping an ended task still prints the stopping line but no cancel line. The error line
  // carries a prefix saying where it arose, and the page received exactly one message.
  EXPECT_EQ(console->out_lines(),
            std::vector<std::string>{"Stopping transcription from stop_transcription()"});
  EXPECT_EQ(console->err_lines(),
            std::vector<std::string>{"to connect to azure: Runtime error: SPEECH_KEY is not set"});
  EXPECT_EQ(page->messages().size(), 1u);
}

TEST_F(TranscriptionCommandsTest, ShutDownEndsTheStreamingTranscriptionBeforeItReturns) {
  auto handlers = install(reachable());
  auto page = std::make_shared<RecordingChannel>();
  ASSERT_TRUE(handlers.start_audio_transcription(nullptr, std::nullopt, page));
  ASSERT_TRUE(testing::eventually([&] { return listening_lines() == 1; }));

  // shut_down returns only after the task has printed its cancel line and ended.
  commands->shut_down();
  // The task printed its last line before it ended, and shut_down() waited for that.
  EXPECT_EQ(console->out_lines().back(), "Transcription task cancelled");
  const auto lines = console->out_lines();
  // shut_down does not go through stop_transcription's wording.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Stopping transcription from stop_transcription()"), 0);
  // After shut_down a start still answers successfully, yet the console stays unchanged, so no new
  // task prints its listening line.
  ASSERT_TRUE(handlers.start_mic_transcription(nullptr, std::nullopt, page));
  EXPECT_EQ(console->out_lines(), lines);
}

TEST_F(TranscriptionCommandsTest, StartWithoutAChannelIsRefused) {
  auto handlers = install(reachable());
  // A null page channel makes start fail before any audio source is opened.
  auto answer = handlers.start_audio_transcription(nullptr, std::nullopt, nullptr);
  EXPECT_FALSE(answer);
  EXPECT_EQ(system_audio.openings(), 0);
}

// A service that streams partial results without pause, so a stop always lands while
// messages are on their way to the page.
ConnectionScript streaming_partials() {
  // 5000 partials one millisecond apart keep messages coming for roughly five seconds, far longer
  // than each iteration needs.
  ConnectionScript script;
  script.replies.push_back({"turn.start", "{}"});
  for (int i = 0; i < 5000; ++i) script.replies.push_back(testing::hypothesis("partial " + std::to_string(i)));
  script.reply_interval = std::chrono::milliseconds(1);
  return script;
}

// Runs both ways of ending a transcription, each with its own server, certificates and sources.
// Each checks that the stopped page's message count is frozen from the moment the ending call
// answers.
TEST(TranscriptionStop, NothingOfAStoppedTranscriptionReachesThePageAfterTheAnswer) {
  enum class Ending { Stop, StartOfTheOtherKind };
  for (const Ending ending : {Ending::Stop, Ending::StartOfTheOtherKind}) {
    SCOPED_TRACE(ending == Ending::Stop ? "stop_transcription" : "start_mic_transcription");
    testing::TempDirectory directory;
    testing::TestAuthority authority;
    FakeSpeechServer server({authority.issue_server({"localhost"}, {"127.0.0.1"}),
                             testing::same_for_every_connection(streaming_partials()), {}});
    const auto ca_file = authority.write_certificate(directory.path());
    testing::FakeAudioSource system_audio;
    testing::FakeAudioSource microphone;
    TranscriptionOptions options;
    options.console = std::make_shared<RecordingConsole>();
    options.environment = testing::fixed_environment({{"SPEECH_ENDPOINT", server.endpoint()},
                                                      {"SPEECH_KEY", std::string(testing::kTestSubscriptionKey)},
                                                      {"SPEECH_CA_FILE", ca_file.string()}});
    AudioCommandHandlers handlers;
    install_transcription_commands(handlers, {system_audio.opener(), microphone.opener()}, std::move(options));

    auto stopped_page = std::make_shared<RecordingChannel>();
    auto next_page = std::make_shared<RecordingChannel>();
    ASSERT_TRUE(handlers.start_audio_transcription(nullptr, std::nullopt, stopped_page));
    // Twenty messages show partials are flowing before the stop.
    ASSERT_TRUE(testing::eventually([&] { return stopped_page->messages().size() >= 20; }));

    if (ending == Ending::Stop) {
      ASSERT_TRUE(handlers.stop_transcription());
    } else {
      ASSERT_TRUE(handlers.start_mic_transcription(nullptr, std::nullopt, next_page));
    }
    // Count taken right after the answer; any later growth would mean the stopped task still
    // delivered.
    const std::size_t at_answer = stopped_page->messages().size();

    // Long enough for hundreds more partials, had the stopped transcription kept pushing.
    if (ending == Ending::StartOfTheOtherKind) {
      // 200 messages on the new page take at least 200 ms at one per millisecond, time in which
      // the old task would have delivered more.
      ASSERT_TRUE(testing::eventually([&] { return next_page->messages().size() >= 200; }));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    const auto messages = stopped_page->texts();
    EXPECT_EQ(messages.size(), at_answer);
    // Only partial-result messages may be on the stopped page; the event name is matched exactly
    // as the code writes it.
    for (const std::string& message : messages) ASSERT_EQ(message.rfind(R"({"event":"intrim")", 0), 0u) << message;
    // Stops the remaining task before this iteration's server and sources go out of scope.
    ASSERT_TRUE(handlers.stop_transcription());
  }
}

}  // namespace
}  // namespace tavik::audio
