// Connections whose name lookup never answers, as on a network whose DNS server is
// silent, and one whose lookup answers a name.
#include <gtest/gtest.h>

#include <future>
#include <iostream>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include "audio/speech/speech_connection.h"
#include "audio/stt.h"
#include "audio/transcription_commands.h"
#include "fake_speech_server.h"
#include "support/eventually.h"
#include "test_doubles.h"

namespace tavik::audio {
namespace {

using namespace std::chrono_literals;
namespace asio = boost::asio;
using testing::RecordingChannel;
using testing::RecordingConsole;
using testing::RecordingNameLookup;

// The default endpoint for install(); the lookups are asked for its host.
constexpr const char* kUnansweredHost = "wss://speech.test/x";
// A connect deadline far past the 5 s that a stop may take: only the stop can end the
// wait in time, and a stop that cannot still lets the test end.
constexpr auto kPastTheBound = 30s;

// How long `action` took, printed for the record.
template <class Action>
std::chrono::steady_clock::duration timed(const char* what, Action action) {
  // Measured on the steady clock and printed in microseconds. An ASSERT inside action returns only
  // from that lambda, so the time is still taken.
  const auto begun = std::chrono::steady_clock::now();
  action();
  const auto took = std::chrono::steady_clock::now() - begun;
  std::cout << what << " took " << std::chrono::duration_cast<std::chrono::microseconds>(took).count()
            << " us with the lookup hung\n";
  return took;
}

TEST(HungLookup, CancellingTheTokenEndsTheConnectAtOnce) {
  auto lookup = std::make_shared<RecordingNameLookup>();
  speech::SpeechConnection::Options options;
  options.lookup = lookup;
  // Thirty seconds: only the token can end the connect within the 5s checked below.
  options.connect_timeout = kPastTheBound;
  // Host, port and path give the lookup query "speech.test:443".
  speech::SpeechSettings settings{{"speech.test", "443", "/x"}, "key", std::nullopt};
  CancellationToken token;

  asio::io_context loop(1);
  std::optional<std::string> failure;
  asio::co_spawn(
      loop,
      [&]() -> asio::awaitable<void> {
        // The connect is awaited on the loop, and its error text, or "connected", is recorded for
        // the check below.
        auto connected = co_await speech::SpeechConnection::connect(settings, token, options);
        failure = connected ? "connected" : connected.error();
      },
      asio::detached);
  // The loop runs on another thread so this one can cancel. run() returns once the detached
  // coroutine ends, since it is the loop's only work.
  auto running = std::async(std::launch::async, [&] { loop.run(); });
  // Waits until the lookup has been asked, so the cancel lands during the lookup and not before
  // it.
  ASSERT_TRUE(testing::eventually([&] { return lookup->asked().size() == 1; }));

  const auto took = timed("cancelling the connect", [&] {
    token.cancel();
    ASSERT_EQ(running.wait_for(20s), std::future_status::ready);
  });
  EXPECT_LT(took, 5s);
  // Cancellation surfaces as an IO error reading "Operation canceled".
  EXPECT_EQ(failure, "IO error: Operation canceled");
  EXPECT_EQ(lookup->asked(), std::vector<std::string>{"speech.test:443"});
}

class HungLookupCommandsTest : public ::testing::Test {
 protected:
  // std::map::insert never overwrites, so extra can add variables such as SPEECH_CA_FILE but
  // cannot replace the endpoint or the key. Both openers come from one fake source, so openings()
  // counts audio and mic alike.
  AudioCommandHandlers install(std::shared_ptr<speech::NameLookup> lookup,
                               std::chrono::milliseconds connect_timeout,
                               std::string endpoint = kUnansweredHost,
                               std::map<std::string, std::string> extra = {}) {
    std::map<std::string, std::string> env{{"SPEECH_ENDPOINT", std::move(endpoint)},
                                           {"SPEECH_KEY", std::string(testing::kTestSubscriptionKey)}};
    env.insert(extra.begin(), extra.end());
    TranscriptionOptions options;
    options.console = console;
    options.environment = testing::fixed_environment(std::move(env));
    options.connection.lookup = std::move(lookup);
    options.connection.connect_timeout = connect_timeout;
    AudioCommandHandlers handlers;
    // Kept in the fixture so a test can call shut_down() directly.
    commands = install_transcription_commands(handlers, {source.opener(), source.opener()},
                                              std::move(options));
    return handlers;
  }

  testing::FakeAudioSource source;
  std::shared_ptr<RecordingConsole> console = std::make_shared<RecordingConsole>();
  std::shared_ptr<RecordingChannel> page = std::make_shared<RecordingChannel>();
  std::shared_ptr<TranscriptionCommands> commands;
};

TEST_F(HungLookupCommandsTest, StopAndQuittingDoNotWaitForTheLookup) {
  enum class Ending { Stop, ShutDown };
  // Runs the same scenario twice, each with a fresh console, lookup and handlers from install().
  for (const Ending ending : {Ending::Stop, Ending::ShutDown}) {
    const char* name = ending == Ending::Stop ? "stop_transcription()" : "shut_down()";
    SCOPED_TRACE(name);
    // Replaced before install(), which hands this console to the options.
    console = std::make_shared<RecordingConsole>();
    auto lookup = std::make_shared<RecordingNameLookup>();
    auto handlers = install(lookup, kPastTheBound);
    ASSERT_TRUE(handlers.start_audio_transcription(nullptr, std::nullopt, page));
    ASSERT_TRUE(testing::eventually([&] { return lookup->asked().size() == 1; }));

    const auto took = timed(name, [&] {
      if (ending == Ending::Stop) {
        ASSERT_TRUE(handlers.stop_transcription());
      } else {
        commands->shut_down();
      }
    });
    EXPECT_LT(took, 5s);
    // Both wait for the transcription's thread, which has printed its last line.
    EXPECT_EQ(console->out_lines().back(), "Transcription task cancelled");
    EXPECT_TRUE(console->err_lines().empty());
    EXPECT_TRUE(page->messages().empty());
    // The connect never finished, so no audio source was opened.
    EXPECT_EQ(source.openings(), 0);
  }
}

TEST_F(HungLookupCommandsTest, StartWhoseLookupNeverAnswersFailsAtTheConnectDeadline) {
  // With a 200ms connect deadline, the hung lookup turns into an error soon after the start.
  auto handlers = install(std::make_shared<RecordingNameLookup>(), 200ms);
  ASSERT_TRUE(handlers.start_audio_transcription(nullptr, std::nullopt, page));
  ASSERT_TRUE(testing::eventually([&] { return !console->err_lines().empty(); }));

  // Worded as a TCP connect that times out.
  const std::string line = "to connect to azure: IO error: The socket was closed due to a timeout";
  // The same line goes to the console's error output and, as an ErrorEvent, to the page.
  EXPECT_EQ(console->err_lines(), std::vector<std::string>{line});
  EXPECT_EQ(page->texts(), std::vector<std::string>{to_json(ErrorEvent{line}).dump()});
  EXPECT_EQ(source.openings(), 0);
  // Stopping still succeeds after the start has already failed.
  ASSERT_TRUE(handlers.stop_transcription());
}

TEST_F(HungLookupCommandsTest, StartsWhileALookupHangsJoinIt) {
  testing::HeldResolve held;
  auto lookup = std::make_shared<RecordingNameLookup>(
      std::make_shared<speech::SystemNameLookup>(held.function()));
  auto handlers = install(lookup, kPastTheBound);
  // Three start and stop rounds each ask the lookup, yet the held resolve is called once and every
  // round is given the same value: the hung lookup is shared, not started again.
  for (std::size_t start = 1; start <= 3; ++start) {
    ASSERT_TRUE(handlers.start_mic_transcription(nullptr, std::nullopt, page));
    ASSERT_TRUE(testing::eventually([&] { return lookup->asked().size() == start; }));
    ASSERT_TRUE(handlers.stop_transcription());
  }
  // One lookup, so one thread, however often the user starts again.
  const auto given = lookup->given();
  ASSERT_EQ(given.size(), 3u);
  EXPECT_EQ(given[1], given[0]);
  EXPECT_EQ(given[2], given[0]);
  EXPECT_EQ(held.calls(), 1);
}

TEST_F(HungLookupCommandsTest, AHostNameIsReachedAtTheAddressesItsLookupGives) {
  testing::TempDirectory directory;
  testing::TestAuthority authority;
  // Valid for the name only: the certificate is checked against the name, not the address.
  testing::FakeSpeechServer server({authority.issue_server({"speech.test"}, {}),
                                    testing::same_for_every_connection(testing::ConnectionScript{}),
                                    {}});
  const auto port = server.port();
  auto lookup = std::make_shared<RecordingNameLookup>(
      speech::Addresses{{asio::ip::make_address("127.0.0.1"), port}});
  // SPEECH_CA_FILE points at the test authority's certificate, so the server's certificate is
  // accepted.
  auto handlers = install(lookup, 10s, "wss://speech.test:" + std::to_string(port) + "/x",
                          {{"SPEECH_CA_FILE", authority.write_certificate(directory.path()).string()}});
  ASSERT_TRUE(handlers.start_audio_transcription(nullptr, std::nullopt, page));
  // Success shows as exactly one kListening line; if it never appears, the first error line is
  // printed.
  ASSERT_TRUE(testing::eventually([&] {
    const auto lines = console->out_lines();
    return std::count(lines.begin(), lines.end(), testing::kListening) == 1;
  })) << (console->err_lines().empty() ? "" : console->err_lines().front());
  ASSERT_TRUE(handlers.stop_transcription());
  // The lookup was asked for host:port from the endpoint, and the server saw exactly one
  // connection.
  EXPECT_EQ(lookup->asked(), std::vector<std::string>{"speech.test:" + std::to_string(port)});
  EXPECT_EQ(server.connections().size(), 1u);
  EXPECT_TRUE(console->err_lines().empty());
}

}  // namespace
}  // namespace tavik::audio
