// Prints the time from a speech.phrase leaving the loopback service (its write completed,
// so it is at the client's socket) to the matching "final" message being handed to the
// page channel: parsing, event mapping, the console line and the JSON push.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/stt.h"
#include "fake_speech_server.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace audio = tavik::audio;
namespace platform = tavik::platform;
namespace testing = tavik::testing;

// Both the service's writing thread and the transcription thread add stamps, so every access takes
// the mutex; all() returns a copy that the caller can read without the lock.
class Stamps {
 public:
  void add(Clock::time_point when) {
    std::lock_guard lock(mutex_);
    stamps_.push_back(when);
  }
  std::vector<Clock::time_point> all() const {
    std::lock_guard lock(mutex_);
    return stamps_;
  }

 private:
  // mutable lets the const all() lock it.
  mutable std::mutex mutex_;
  std::vector<Clock::time_point> stamps_;
};

class TimedChannel final : public platform::EventChannel {
 public:
  explicit TimedChannel(Stamps& finals) : finals_(finals) {}
  tavik::Result<void> send(const tavik::Json& message) override {
    // The message is serialized only for its cost, so the measured time includes the same
    // serialization a real channel performs.
    const std::string text = message.dump();  // what a real channel does before sending
    // Only "final" events are stamped; every other event passes without a record.
    if (message["event"] == "final") finals_.add(Clock::now());
    return {};
  }

 private:
  Stamps& finals_;
};

class QuietConsole final : public audio::Console {
 public:
  void out(std::string_view) override {}
  void err(std::string_view line) override { std::fprintf(stderr, "%.*s\n", int(line.size()), line.data()); }
};

class SilentReceiver final : public audio::SampleReceiver {
 public:
  // The first call emits a 44-byte header that starts with "RIFF" and has "WAVE" at byte 8, padded
  // with zeros; every call then adds a 640-byte block of zeros and returns true.
  bool drain(std::vector<platform::Bytes>& out) override {
    if (!sent_header_) {
      sent_header_ = true;
      platform::Bytes header = {'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0xFF, 'W', 'A', 'V', 'E'};
      header.resize(44, 0);
      out.push_back(std::move(header));
    }
    out.push_back(platform::Bytes(640, 0));
    return true;
  }

 private:
  bool sent_header_ = false;
};

class IdleStream final : public audio::CaptureStream {
 public:
  // Nothing is started here; all audio comes from the receiver's drain().
  tavik::Result<void> play() override { return {}; }
};

// Takes the value at index floor(p × (n − 1)) of a sorted copy; for 300 values, p = 0.9 gives
// index 269 and p = 1.0 the maximum. It needs at least one value, which main() ensures before
// calling it.
double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
  return values[index];
}

}  // namespace

int main(int argc, char** argv) {
  // The one argument is the number of phrases; without it 300 are scripted.
  const std::size_t phrases = argc > 1 ? static_cast<std::size_t>(std::atol(argv[1])) : 300;

  testing::TestAuthority authority;
  const auto directory =
      std::filesystem::temp_directory_path() / ("tavik-latency-" + std::to_string(::getpid()));
  std::filesystem::create_directories(directory);
  const auto ca_file = authority.write_certificate(directory);

  Stamps written;
  Stamps finals;
  testing::ConnectionScript script;
  script.reply_after_audio_messages = 2;
  script.reply_interval = 5ms;  // phrases apart, so each is measured on its own
  script.replies.push_back({"turn.start", "{}"});
  // The script is one turn.start followed by one speech.phrase a phrase, each with its number in
  // the text.
  for (std::size_t i = 0; i < phrases; ++i)
    script.replies.push_back(testing::phrase("Success", "Phrase number " + std::to_string(i) + "."));
  testing::FakeSpeechServer server({authority.issue_server({"localhost"}, {"127.0.0.1"}),
                                    [script](std::size_t index) {
                                      auto quiet = script;
                                      if (index > 0) quiet.replies.clear();
                                      return quiet;
                                    },
                                    [&](std::string_view path, Clock::time_point when) {
                                      // The time a phrase's write completed is the start of each
                                      // measured interval.
                                      if (path == "speech.phrase") written.add(when);
                                    }});

  const std::map<std::string, std::string> env = {
      {"SPEECH_ENDPOINT", server.endpoint()},
      {"SPEECH_KEY", std::string(testing::kTestSubscriptionKey)},
      {"SPEECH_CA_FILE", ca_file.string()}};
  audio::TranscriptionSetup setup{
      [] {
        audio::AudioCapture capture;
        capture.stream = std::make_unique<IdleStream>();
        capture.receiver = std::make_unique<SilentReceiver>();
        return tavik::Result<audio::AudioCapture>(std::move(capture));
      },
      std::make_shared<QuietConsole>(),
      [env](std::string_view name) -> std::optional<std::string> {
        auto found = env.find(std::string(name));
        if (found == env.end()) return std::nullopt;
        return found->second;
      },
      {}, {}};
  auto channel = std::make_shared<TimedChannel>(finals);
  audio::CancellationToken token;
  std::thread transcription([&] { audio::run_transcription_thread(token, channel, setup); });

  // The 60 s deadline bounds the wait when fewer finals than phrases arrive.
  const auto deadline = Clock::now() + 60s;
  while (finals.all().size() < phrases && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
  token.cancel();
  transcription.join();
  std::filesystem::remove_all(directory);

  const auto sent = written.all();
  const auto pushed = finals.all();
  // The i-th completed write is paired with the i-th final by order alone, and any surplus on
  // either side is left out.
  const std::size_t count = std::min(sent.size(), pushed.size());
  if (count == 0) {
    std::printf("no phrase came through\n");
    return 1;
  }
  std::vector<double> micros;
  for (std::size_t i = 0; i < count; ++i)
    micros.push_back(std::chrono::duration<double, std::micro>(pushed[i] - sent[i]).count());
  std::printf("speech.phrase at the socket -> final pushed, %zu phrases over loopback TLS:\n", count);
  std::printf("  median %.1f us | p90 %.1f us | p99 %.1f us | max %.1f us\n", percentile(micros, 0.5),
              percentile(micros, 0.9), percentile(micros, 0.99), percentile(micros, 1.0));
  return 0;
}
