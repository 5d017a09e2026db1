// The transcription task against the stand-in speech service on 127.0.0.1.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "audio/stt.h"
#include "fake_speech_server.h"
#include "test_doubles.h"
#include "support/eventually.h"

namespace tavik::audio {
namespace {

using namespace std::chrono_literals;
using testing::ConnectionScript;
using testing::FakeSpeechServer;
using testing::RecordingChannel;
using testing::RecordingConsole;
using testing::ServiceReply;

// A rule of 41 hash signs, printed around each turn's session lines in the expected output.
const std::string kRule(41, '#');
using testing::kListening;
constexpr const char* kCancelled = "Transcription task cancelled";

// Builds the exact text of the error event the task pushes, so assertions can compare whole
// messages.
std::string error_message(const std::string& text) {
  return to_json(ErrorEvent{text}).dump();
}

class TranscriptionTaskTest : public ::testing::Test {
 protected:
  // The test authority issues the server certificate for localhost and 127.0.0.1. Its own
  // certificate is written to the file that SPEECH_CA_FILE names, so the client can verify the
  // local server.
  TranscriptionTaskTest() : server_identity(authority.issue_server({"localhost"}, {"127.0.0.1"})) {
    ca_file = authority.write_certificate(directory.path());
  }

  // If a test stopped early while its task was still running, this cancels the task and waits, so
  // the task thread ends before the fixture's members are destroyed.
  ~TranscriptionTaskTest() override {
    if (finished.valid()) {
      token.cancel();
      finished.wait();
    }
  }

  void TearDown() override {
    // The subscription key is never printed or pushed, whatever happened.
    const std::string key(testing::kTestSubscriptionKey);
    for (const auto& line : console->out_lines()) EXPECT_EQ(line.find(key), std::string::npos) << line;
    for (const auto& line : console->err_lines()) EXPECT_EQ(line.find(key), std::string::npos) << line;
    for (const auto& message : channel->texts())
      EXPECT_EQ(message.find(key), std::string::npos) << message;
    // Any violation the server recorded fails the test. front() is only reached on failure,
    // because gtest evaluates the streamed message only when the expectation fails.
    if (server) {
      EXPECT_TRUE(server->violations().empty()) << server->violations().front();
    }
  }

  // Replaces any earlier server, so the looping tests get a new server for each case.
  void serve(FakeSpeechServer::Script script, const testing::ServerIdentity* identity = nullptr) {
    server = std::make_unique<FakeSpeechServer>(
        FakeSpeechServer::Options{identity ? *identity : server_identity, std::move(script), {}});
  }

  std::map<std::string, std::string> environment() const {
    // Even without a server a local endpoint is given, so the settings are complete apart from
    // whatever a test changes.
    return {{"SPEECH_ENDPOINT", server ? server->endpoint() : "wss://127.0.0.1:9/x"},
            {"SPEECH_KEY", std::string(testing::kTestSubscriptionKey)},
            {"SPEECH_CA_FILE", ca_file.string()}};
  }

  void start(std::map<std::string, std::string> env) {
    TranscriptionSetup setup{source.opener(), console, testing::fixed_environment(std::move(env)),
                             backoff, {}};
    // The lambda copies token, channel and setup, so the task holds its own references. The
    // fixture keeps only the future, to wait on or to cancel through the token.
    finished = std::async(std::launch::async, [token = token, channel = channel, setup] {
      run_transcription_thread(token, channel, setup);
    });
  }
  void start() { start(environment()); }

  // A guard against hangs; the task's own timing is not measured.
  bool ends() { return finished.wait_for(15s) == std::future_status::ready; }
  // Checks without waiting, to confirm that the task has not ended on its own.
  bool ended_by_itself() { return finished.wait_for(0s) == std::future_status::ready; }
  // Cancels first, then waits under the hang guard. Returns false if the task ignores the cancel.
  bool cancel_and_end() {
    token.cancel();
    return ends();
  }

  std::vector<std::string> messages() const { return channel->texts(); }

  testing::TempDirectory directory;
  testing::TestAuthority authority;
  testing::ServerIdentity server_identity;
  std::filesystem::path ca_file;
  std::unique_ptr<FakeSpeechServer> server;
  testing::FakeAudioSource source;
  std::shared_ptr<RecordingConsole> console = std::make_shared<RecordingConsole>();
  std::shared_ptr<RecordingChannel> channel = std::make_shared<RecordingChannel>();
  // Long enough that a pause could never pass unnoticed inside a test.
  ReconnectBackoff::Policy backoff{1h, 1h};
  CancellationToken token;
  std::future<void> finished;
};

// The first connection plays a turn; later ones stay quiet until the client leaves.
FakeSpeechServer::Script turn_then_quiet(std::vector<ServiceReply> replies) {
  // The index counts connections from zero. Only the first connection gets the replies, and every
  // connection waits for two audio messages before replying.
  return [replies](std::size_t index) {
    ConnectionScript script;
    script.reply_after_audio_messages = 2;  // the WAV header and one batch of samples
    if (index == 0) script.replies = replies;
    return script;
  };
}

TEST_F(TranscriptionTaskTest, ScriptedTurnGivesTheExactMessagesAndLines) {
  // After the hypothesis and the recognized phrase, InitialSilenceTimeout should become the
  // unMatch event and Error an error event, matching pushed[2] and pushed[3] below. The last
  // hypothesis follows them.
  serve(turn_then_quiet(testing::scripted_turn({
      testing::hypothesis("hello wor"),
      testing::phrase("Success", "Hello world."),
      testing::phrase("InitialSilenceTimeout"),
      testing::phrase("Error"),
      testing::hypothesis("and then"),
  })));
  start();
  // turn.end ends the turn; the next one starts at once, with no pause.
  ASSERT_TRUE(testing::eventually([&] {
    const auto seen = server->connections();
    return seen.size() == 2 && seen[1].audio_messages >= 2;
  }));
  ASSERT_TRUE(cancel_and_end());

  const auto seen = server->connections();
  // The page sees the request id in hyphenated form, 36 characters long, and every event of the
  // turn carries it.
  const std::string uuid = testing::hyphenated(seen[0].request_id);
  ASSERT_EQ(uuid.size(), 36u);

  const auto pushed = messages();
  ASSERT_EQ(pushed.size(), 5u);
  EXPECT_EQ(pushed[0], to_json(IntrimEvent{uuid, "hello wor"}).dump());
  const auto final_message = Json::parse(pushed[1]);
  // The final event's timestamp is read back rather than predicted. It is then checked for exact
  // formatting and for lying within a minute of now.
  const auto now = unix_millis_now();
  const auto stamp = final_message["data"]["timestamp"].get<std::int64_t>();
  EXPECT_EQ(pushed[1], to_json(FinalEvent{stamp, uuid, "Hello world."}).dump());
  EXPECT_LE(std::abs(now - stamp), 60'000) << "not a wall-clock time in milliseconds";
  EXPECT_EQ(pushed[2], R"({"event":"unMatch","data":{"reason":"Unmatched Speech"}})");
  EXPECT_EQ(pushed[3], error_message("Runtime error: the service could not recognize the audio"));
  EXPECT_EQ(pushed[4], to_json(IntrimEvent{uuid, "and then"}).dump());

  // The OFFSET lines bracket the recognition lines, with values taken from the scripted turn.
  // Cancelling during the quiet second turn prints the listening line again and then the cancel
  // line, with no second session.
  EXPECT_EQ(console->out_lines(), (std::vector<std::string>{
                                      kListening,
                                      "Session Started " + uuid,
                                      kRule,
                                      "OFFSET 1200000",
                                      "Recognizing => hello wor",
                                      "Recognized => Hello world.",
                                      "Unmatched => " + uuid,
                                      "Recognizing => and then",
                                      "OFFSET 56700000",
                                      kRule,
                                      "Session Ended " + uuid,
                                      kListening,
                                      kCancelled,
                                  }));
  EXPECT_TRUE(console->err_lines().empty());

  // Each turn is a new request on a new connection, with a fresh capture and WAV header.
  EXPECT_EQ(source.openings(), 2);
  EXPECT_NE(seen[0].request_id, seen[1].request_id);
  EXPECT_NE(seen[0].connection_id, seen[1].connection_id);
  for (const auto& connection : seen) {
    EXPECT_TRUE(connection.key_matches);
    EXPECT_TRUE(connection.first_audio_is_wav);
    EXPECT_EQ(connection.text_paths, std::vector<std::string>{"speech.config"});
  }
  // Samples travel in batches, not one message per sample.
  EXPECT_GT(seen[0].audio_bytes, 2 * (seen[0].audio_messages - 1));
}

TEST_F(TranscriptionTaskTest, RefusedUpgradeEndsTheTaskAndTellsThePage) {
  // Each refused status maps to the text printed after "to connect to azure: ". Status 500 gets
  // the generic text that includes the status code.
  const std::pair<unsigned, std::string> cases[] = {
      {401, "Invalid credentials"},
      {403, "Invalid credentials"},
      {429, "Rate limited"},
      {400, "Malformed request"},
      {500, "Invalid response from server: HTTP status 500"},
  };
  for (const auto& [status, text] : cases) {
    SCOPED_TRACE(status);
    ConnectionScript script;
    script.mode = ConnectionScript::Mode::RejectUpgrade;
    script.reject_status = status;
    // Each iteration replaces the server, console, channel and token, so every case runs a fresh
    // task against a fresh server.
    serve(testing::same_for_every_connection(script));
    console = std::make_shared<RecordingConsole>();
    channel = std::make_shared<RecordingChannel>();
    token = CancellationToken();
    start();
    ASSERT_TRUE(ends());  // by itself: nobody cancelled

    const std::string line = "to connect to azure: " + text;
    EXPECT_EQ(console->err_lines(), std::vector<std::string>{line});
    EXPECT_TRUE(console->out_lines().empty());
    EXPECT_EQ(messages(), std::vector<std::string>{error_message(line)});
    // Exactly one connection shows that a refused upgrade is not retried. Zero openings show that
    // capture never began.
    EXPECT_EQ(server->connections().size(), 1u);
    EXPECT_EQ(source.openings(), 0);
  }
}

TEST_F(TranscriptionTaskTest, SettingsProblemsEndTheTaskBeforeConnecting) {
  // Each case fails in the settings before any connection: a missing key, a region outside
  // letters, digits and hyphens, and an unreadable CA file. The third line is compared as a prefix
  // because the message continues with more detail.
  const std::pair<std::map<std::string, std::string>, std::string> cases[] = {
      {{}, "to connect to azure: Runtime error: SPEECH_KEY is not set"},
      {{{"SPEECH_KEY", "k"}, {"SPEECH_REGION", "attacker.example/"}},
       "to connect to azure: Runtime error: SPEECH_REGION must be a plain region name (letters, "
       "digits and hyphens)"},
      {{{"SPEECH_KEY", "k"}, {"SPEECH_ENDPOINT", "wss://127.0.0.1:1/x"},
        {"SPEECH_CA_FILE", "/nonexistent/ca.pem"}},
       "to connect to azure: IO error: cannot read SPEECH_CA_FILE: "},
  };
  for (const auto& [env, line] : cases) {
    SCOPED_TRACE(line);
    console = std::make_shared<RecordingConsole>();
    channel = std::make_shared<RecordingChannel>();
    start(env);
    ASSERT_TRUE(ends());
    const auto errors = console->err_lines();
    ASSERT_EQ(errors.size(), 1u);
    // rfind at position 0 works as a starts-with test.
    EXPECT_EQ(errors[0].rfind(line, 0), 0u) << errors[0];
    // The pushed error carries the same full line the console got.
    EXPECT_EQ(messages(), std::vector<std::string>{error_message(errors[0])});
  }
}

TEST_F(TranscriptionTaskTest, CaptureProblemsEndTheTaskWithTheirOwnText) {
  serve(turn_then_quiet({}));
  struct Case {
    std::optional<Error> setup;
    std::optional<std::string> play;
    std::string line;
  };
  // The plain setup error is printed unchanged, the DeviceNameUnreadable one behind a fixed
  // prefix, and a play failure behind "play failed: ".
  const Case cases[] = {
      {make_error("No default output device found"), std::nullopt,
       "No default output device found"},
      {make_error(ErrorCode::DeviceNameUnreadable, "the device has no name"), std::nullopt,
       "failed to listen to system audio instead of microphone: the device has no name"},
      {std::nullopt, "stream not ready", "play failed: stream not ready"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // source is reused across cases, so both failure fields are set each time, which clears the
    // previous case's value.
    source.fail_setup = c.setup;
    source.fail_play = c.play;
    console = std::make_shared<RecordingConsole>();
    channel = std::make_shared<RecordingChannel>();
    start();
    ASSERT_TRUE(ends());
    EXPECT_EQ(console->err_lines(), std::vector<std::string>{c.line});
    EXPECT_TRUE(console->out_lines().empty());
    EXPECT_EQ(messages(), std::vector<std::string>{error_message(c.line)});
  }
}

TEST_F(TranscriptionTaskTest, ServiceClosingMidTurnStartsANewTurnWithAFreshHeader) {
  serve([](std::size_t index) {
    ConnectionScript script;
    if (index == 0) {
      // The first connection sends a partial hypothesis and then closes mid-turn. Later
      // connections stay quiet.
      script.replies = {{"turn.start", "{}"}, testing::hypothesis("partial")};
      script.then = ConnectionScript::Then::Close;
    }
    return script;
  });
  start();
  // The second turn's line comes just after its first audio leaves, on the task's thread:
  // wait for both before cancelling, or a slow run cancels in between.
  ASSERT_TRUE(testing::eventually([&] {
    const auto seen = server->connections();
    const auto lines = console->out_lines();
    return seen.size() == 2 && seen[1].audio_messages >= 1 &&
           std::count(lines.begin(), lines.end(), kListening) == 2;
  }));
  ASSERT_TRUE(cancel_and_end());

  const auto seen = server->connections();
  EXPECT_TRUE(seen[1].first_audio_is_wav);
  EXPECT_EQ(source.openings(), 2);
  const auto pushed = messages();
  ASSERT_EQ(pushed.size(), 2u);
  EXPECT_EQ(pushed[0], to_json(IntrimEvent{testing::hyphenated(seen[0].request_id), "partial"}).dump());
  // The close reaches the page as an error, yet the task goes on to a second turn instead of
  // ending.
  EXPECT_EQ(pushed[1], error_message("Disconnected from server: the service closed the connection"));
  const auto lines = console->out_lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), kListening), 2);
  EXPECT_EQ(lines.back(), kCancelled);
}

TEST_F(TranscriptionTaskTest, ServiceThatClosesAtOnceIsNotHammered) {
  ConnectionScript script;
  // Replies need no audio first and the connection closes at once, on every connection.
  script.reply_after_audio_messages = 0;
  script.then = ConnectionScript::Then::Close;
  serve(testing::same_for_every_connection(script));
  start();
  ASSERT_TRUE(testing::eventually([&] { return !messages().empty(); }));
  // Without the pause a new connection would follow at once.
  std::this_thread::sleep_for(300ms);
  // A single TCP accept after 300 ms shows the task paused before reconnecting. The fixture's
  // one-hour backoff keeps that pause far longer than the test.
  EXPECT_EQ(server->tcp_accepts(), 1u);
  // The pause gives way to cancellation.
  ASSERT_TRUE(cancel_and_end());
  // One listening line and then the cancel line: the pause ended through cancellation, not through
  // a second turn.
  EXPECT_EQ(console->out_lines(), (std::vector<std::string>{kListening, kCancelled}));
  EXPECT_EQ(messages(), std::vector<std::string>{error_message(
                            "Disconnected from server: the service closed the connection")});
}

TEST_F(TranscriptionTaskTest, CancelDuringAStalledConnectEndsPromptly) {
  ConnectionScript script;
  // StallTls leaves the connect hanging after the TCP accept, as the later not-ended check
  // confirms.
  script.mode = ConnectionScript::Mode::StallTls;
  serve(testing::same_for_every_connection(script));
  start();
  ASSERT_TRUE(testing::eventually([&] { return server->tcp_accepts() == 1; }));
  // The short wait gives the task a chance to end on its own if it were going to. It must still be
  // running.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(ended_by_itself());
  ASSERT_TRUE(cancel_and_end());
  // Cancelled before any turn began: no listening line, no error and nothing pushed.
  EXPECT_EQ(console->out_lines(), std::vector<std::string>{kCancelled});
  EXPECT_TRUE(console->err_lines().empty());
  EXPECT_TRUE(messages().empty());
}

TEST_F(TranscriptionTaskTest, UntrustedCertificatesAreRefused) {
  testing::TestAuthority stranger("Someone Else's CA");
  const testing::ServerIdentity cases[] = {
      stranger.issue_server({"localhost"}, {"127.0.0.1"}),  // not signed by a trusted CA
      authority.issue_server({"localhost"}, {}),            // trusted, but not for 127.0.0.1
  };
  // Each identity must fail verification, so only the IO error line and its pushed copy appear.
  for (const auto& identity : cases) {
    serve(turn_then_quiet({}), &identity);
    console = std::make_shared<RecordingConsole>();
    channel = std::make_shared<RecordingChannel>();
    start();
    ASSERT_TRUE(ends());
    const auto errors = console->err_lines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("to connect to azure: IO error: ", 0), 0u) << errors[0];
    // The TLS library's verification failure text is carried inside the IO error line.
    EXPECT_NE(errors[0].find("certificate verify failed"), std::string::npos) << errors[0];
    EXPECT_EQ(messages(), std::vector<std::string>{error_message(errors[0])});
    EXPECT_TRUE(server->connections().empty());  // the upgrade request was never sent
  }
}

TEST_F(TranscriptionTaskTest, CaptureThatStopsForGoodEndsTheTaskAndTellsThePage) {
  serve(turn_then_quiet({}));
  start();
  ASSERT_TRUE(testing::eventually([&] {
    const auto lines = console->out_lines();
    return std::count(lines.begin(), lines.end(), kListening) == 1;
  }));
  ASSERT_TRUE(source.fail_capture("Connection terminated"));
  // Ends without a cancel: the service stays quiet, so only the fault can end the turn.
  ASSERT_TRUE(ends());
  EXPECT_EQ(console->err_lines(), std::vector<std::string>{"capture stopped: Connection terminated"});
  EXPECT_EQ(messages(), std::vector<std::string>{error_message("capture stopped: Connection terminated")});
  EXPECT_EQ(console->out_lines(), std::vector<std::string>{kListening});
  EXPECT_EQ(source.openings(), 1);  // no new turn on a dead capture
}

TEST_F(TranscriptionTaskTest, ClosedPageChannelEndsTheTask) {
  serve(turn_then_quiet(testing::scripted_turn({testing::hypothesis("nobody hears this")})));
  // Closing the channel before the start makes the first push fail. The task then prints that the
  // page is gone and ends.
  channel->close();
  start();
  ASSERT_TRUE(ends());
  EXPECT_EQ(console->err_lines(), std::vector<std::string>{std::string(testing::kPageGone)});
  const auto lines = console->out_lines();
  ASSERT_FALSE(lines.empty());
  // The console line for the hypothesis comes before the failed push, so it is the last line of
  // output.
  EXPECT_EQ(lines.back(), "Recognizing => nobody hears this");
  // No second connection: a gone page ends the task rather than starting a new turn.
  EXPECT_EQ(server->connections().size(), 1u);
}

}  // namespace
}  // namespace tavik::audio
