/*
 * Tests the PulseAudio host against the sound server of the test environment; these tests skip
 * without one, except the deadline test, which needs none. Capture tests open a capture through
 * capture_system_audio or capture_microphone, call play(), and drain the receiver while a separate
 * thread plays a sound. They then compare the first message with streaming_wav_header and count
 * loud samples in the rest. DefaultDevice swaps in a temporary null sink or source through pactl,
 * and SilentServer stands in for a server that never answers.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <thread>

#include "audio/capture.h"
#include "audio/device_commands.h"
#include "audio/wav_header.h"
#include "platform/linux/audio/pulse_host.h"
#include "support/temp_directory.h"

namespace tavik::audio {
namespace {

using namespace std::chrono_literals;
using platform::Bytes;

// Skips each test that needs the test environment's sound server unless TAVIK_TEST_ENV is present.
#define REQUIRE_SOUND_SERVER() \
  if (!std::getenv("TAVIK_TEST_ENV")) GTEST_SKIP() << "runs under scripts/with-test-env.sh"

// Does a linear search of a Json array for an element equal to the name.
bool contains(const Json& list, const std::string& name) {
  for (const auto& item : list) {
    if (item == name) return true;
  }
  return false;
}

// The expected names Speakers, Headset and Microphone are the devices of the test environment's
// server.
TEST(PulseDevices, ListsSinksAndRealSourcesButNoMonitors) {
  REQUIRE_SOUND_SERVER();
  auto host = platform::make_default_audio_host();
  std::ostringstream out;
  auto audios = list_audios(*host, out);
  ASSERT_TRUE(audios.ok()) << audios.error();
  EXPECT_TRUE(contains(*audios, "Speakers")) << audios->dump();
  EXPECT_TRUE(contains(*audios, "Headset")) << audios->dump();
  auto mics = list_mics(*host, out);
  ASSERT_TRUE(mics.ok()) << mics.error();
  EXPECT_TRUE(contains(*mics, "Microphone")) << mics->dump();
  // No microphone entry may contain "Monitor", so the sink monitors are not offered as inputs.
  for (const auto& name : *mics) EXPECT_EQ(name.get<std::string>().find("Monitor"), std::string::npos) << name;
  EXPECT_EQ(*default_audio(*host), "Speakers");
  EXPECT_EQ(*default_mic(*host), "Microphone");
  // Headset is printed with its own rate of 44100.
  EXPECT_NE(out.str().find("# Name Headset\n# Support output true\n# Config DeviceConfig { channels: 2, "
                           "sample_rate: 44100, buffer_size: Unknown, sample_format: f32 }"),
            std::string::npos)
      << out.str();
}

// The float samples of the messages after the header, each message whole frames.
std::vector<float> float_samples(const std::vector<Bytes>& messages, std::size_t channels) {
  // Message 0 is the header and is skipped. Each later message must hold whole frames; for 2
  // channels a 384-byte message gives 96 floats, or 48 frames. memcpy copies the bytes into a
  // float vector rather than reading the byte buffer through a float pointer.
  std::vector<float> samples;
  for (std::size_t i = 1; i < messages.size(); ++i) {
    EXPECT_EQ(messages[i].size() % (channels * sizeof(float)), 0u) << "message " << i;
    const std::size_t first = samples.size();
    samples.resize(first + messages[i].size() / sizeof(float));
    std::memcpy(samples.data() + first, messages[i].data(), messages[i].size() / sizeof(float) * sizeof(float));
  }
  return samples;
}

// Reads the receiver every millisecond until `until` ends.
std::vector<Bytes> read_while(SampleReceiver& receiver, const std::function<bool()>& until) {
  // drain appends to messages. The last call after the loop picks up what arrived after until()
  // turned false.
  std::vector<Bytes> messages;
  while (until()) {
    receiver.drain(messages);
    std::this_thread::sleep_for(1ms);
  }
  receiver.drain(messages);
  return messages;
}

TEST(PulseCapture, LoopbackOfTheDefaultSinkHearsWhatIsPlayed) {
  REQUIRE_SOUND_SERVER();
  const tavik::testing::TempDirectory scratch("tavik-loopback");
  const auto& dir = scratch.path();
  const auto speech = dir / "speech.wav";
  // espeak-ng writes spoken text to a WAV file in the scratch directory, and paplay plays that
  // file below.
  ASSERT_EQ(std::system(("espeak-ng -w '" + speech.string() + "' 'Testing the loopback capture of system sound'")
                            .c_str()),
            0);

  auto host = platform::make_default_audio_host();
  ::testing::internal::CaptureStdout();
  // Without a stream argument the capture prints its choice to standard output, which is captured
  // for the check below.
  auto outcome = capture_system_audio(*host);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_NE(printed.find("Using system output device: Speakers\n"), std::string::npos) << printed;
  AudioCapture capture = std::move(outcome).value();
  // Samples flow only after play(), so the stream is started before the player thread begins.
  ASSERT_TRUE(capture.stream->play().ok());

  std::atomic<bool> played{false};
  std::atomic<int> status{-1};
  // paplay runs on its own thread so the test can read the receiver while the sound plays. The two
  // atomics carry its result back across threads.
  std::thread player([&] {
    status = std::system(("paplay '" + speech.string() + "'").c_str());
    played = true;
  });
  // 20 s caps the read if paplay never finishes.
  const auto stop_after = std::chrono::steady_clock::now() + 20s;
  auto messages = read_while(*capture.receiver, [&] { return !played && std::chrono::steady_clock::now() < stop_after; });
  player.join();
  ASSERT_EQ(status.load(), 0);

  ASSERT_FALSE(messages.empty());
  // The environment's Speakers sink is recorded as 2 channels at 48000 Hz, 32-bit float.
  EXPECT_EQ(messages[0], *streaming_wav_header({2, 48000, 32, SampleKind::Float}));
  const auto samples = float_samples(messages, 2);
  // Silence is near zero, so more than 1000 samples above 0.01 shows that the speech came through.
  const auto loud = std::count_if(samples.begin(), samples.end(), [](float v) { return std::fabs(v) > 0.01f; });
  EXPECT_GT(loud, 1000) << "of " << samples.size() << " samples";
}

// The standard output of a shell command, without its last line end.
std::string command_output(const std::string& command) {
  // pclose closes the pipe on every return path. An empty result on failure makes
  // DefaultDevice::loaded() false.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return "";
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// A null sink or source loaded into the test's sound server and made the default for as
// long as it lives; the environment's own defaults come back after.
class DefaultDevice {
 public:
  DefaultDevice(const std::string& kind, const std::string& name, const std::string& arguments)
      : kind_(kind) {
    module_ = command_output("pactl load-module module-null-" + kind + " " + kind + "_name=" + name + " " + arguments);
    // The exit status of set-default is not checked; only loaded() is asserted.
    std::system(("pactl set-default-" + kind + " " + name).c_str());
  }
  ~DefaultDevice() {
    // The default is switched back to speakers or microphone before the module is unloaded. A
    // module that never loaded is not unloaded.
    std::system(("pactl set-default-" + kind_ + (kind_ == "sink" ? " speakers" : " microphone")).c_str());
    if (!module_.empty()) std::system(("pactl unload-module " + module_).c_str());
  }
  bool loaded() const { return !module_.empty(); }

 private:
  std::string kind_;
  std::string module_;
};

// Half a second of a loud 440 Hz tone, 16-bit stereo at 48 kHz.
void write_tone(const std::filesystem::path& path) {
  constexpr std::uint32_t rate = 48000;
  // 48000 / 2 = 24000 frames, which is half a second.
  constexpr std::uint32_t frames = rate / 2;
  auto header = *streaming_wav_header({2, rate, 16, SampleKind::Integer});
  // Each frame is 2 channels of 2 bytes, so 24000 frames take 96000 data bytes. The RIFF size
  // counts the 36 header bytes after the first 8 plus the data, which gives 96036.
  const std::uint32_t data_bytes = frames * 4;
  const std::uint32_t riff_bytes = data_bytes + 36;
  // The two sizes are written into the streaming header at byte offsets 4 and 40.
  std::memcpy(header.data() + 4, &riff_bytes, 4);
  std::memcpy(header.data() + 40, &data_bytes, 4);
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
  for (std::uint32_t i = 0; i < frames; ++i) {
    // An amplitude of 16000 is about 0.49 of full scale. The same value is written to both
    // channels of each frame.
    const auto value = static_cast<std::int16_t>(16000 * std::sin(2 * std::numbers::pi * 440 * i / rate));
    file.write(reinterpret_cast<const char*>(&value), 2).write(reinterpret_cast<const char*>(&value), 2);
  }
}

struct SinkCase {
  const char* format;
  std::uint16_t channels;
  std::uint32_t rate;
};

void PrintTo(const SinkCase& c, std::ostream* os) { *os << c.format; }

class PulseSinkFormats : public ::testing::TestWithParam<SinkCase> {};

// Whatever the sink's own format, its monitor is recorded as 32-bit float at the sink's
// rate and channel count, and what is played comes through.
TEST_P(PulseSinkFormats, LoopbackRecordsFloatAtTheSinksRateAndChannels) {
  REQUIRE_SOUND_SERVER();
  const auto& c = GetParam();
  const tavik::testing::TempDirectory scratch("tavik-sink");
  const auto& dir = scratch.path();
  const auto tone = dir / "tone.wav";
  write_tone(tone);
  // The sink name is taken from the format, for example sink_s24-32le.
  const std::string sink = std::string("sink_") + c.format;
  DefaultDevice device("sink", sink,
                       "format=" + std::string(c.format) + " rate=" + std::to_string(c.rate) +
                           " channels=" + std::to_string(c.channels));
  ASSERT_TRUE(device.loaded());

  auto host = platform::make_default_audio_host();
  std::ostringstream out;
  auto outcome = capture_system_audio(*host, out);
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  // The printed config says f32 whatever the sink's own format is.
  EXPECT_NE(out.str().find("sample_format: f32 }"), std::string::npos) << out.str();
  AudioCapture capture = std::move(outcome).value();
  ASSERT_TRUE(capture.stream->play().ok());

  std::atomic<bool> played{false};
  std::atomic<int> status{-1};
  std::thread player([&] {
    // -d sends the tone to the new sink by name.
    status = std::system(("paplay -d " + sink + " '" + tone.string() + "'").c_str());
    played = true;
  });
  const auto stop_after = std::chrono::steady_clock::now() + 10s;
  auto messages = read_while(*capture.receiver, [&] { return !played && std::chrono::steady_clock::now() < stop_after; });
  player.join();
  ASSERT_EQ(status.load(), 0);

  ASSERT_FALSE(messages.empty());
  // A float header has the extensible size. It carries the sink's own channels and rate, for
  // example 1 and 32000 for s32le.
  ASSERT_EQ(messages[0].size(), WAV_HEADER_EXTENSIBLE_SIZE);
  EXPECT_EQ(messages[0], *streaming_wav_header({c.channels, c.rate, 32, SampleKind::Float}));
  const auto samples = float_samples(messages, c.channels);
  // Every converted sample must lie within [-1, 1].
  for (float value : samples) ASSERT_LE(std::fabs(value), 1.0f);
  // The tone's peak is about 0.49, so many samples exceed 0.1 while silence does not.
  const auto loud = std::count_if(samples.begin(), samples.end(), [](float v) { return std::fabs(v) > 0.1f; });
  EXPECT_GT(loud, 1000) << "of " << samples.size() << " samples";
}

INSTANTIATE_TEST_SUITE_P(SinkFormats, PulseSinkFormats,
                         ::testing::Values(SinkCase{"s16le", 2, 44100}, SinkCase{"s24le", 2, 48000},
                                           SinkCase{"s24-32le", 2, 48000}, SinkCase{"s32le", 1, 32000},
                                           SinkCase{"float32le", 2, 48000}),
                         [](const auto& info) {
                           // s24-32le becomes s2432le, since gtest test names may not contain '-'.
                           std::string name = info.param.format;
                           std::erase(name, '-');
                           return name;
                         });

TEST(PulseCapture, MicrophoneOfAWideFormatIsRecordedAsFloat) {
  REQUIRE_SOUND_SERVER();
  DefaultDevice device("source", "wide_microphone", "format=s32le rate=16000 channels=1");
  ASSERT_TRUE(device.loaded());
  auto host = platform::make_default_audio_host();
  std::ostringstream out;
  auto outcome = capture_microphone(*host, out);
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  AudioCapture capture = std::move(outcome).value();
  ASSERT_TRUE(capture.stream->play().ok());
  const auto stop_after = std::chrono::steady_clock::now() + 300ms;
  auto messages = read_while(*capture.receiver, [&] { return std::chrono::steady_clock::now() < stop_after; });
  // The stream is released before the checks, so the capture ends even if an assertion stops the
  // test.
  capture.stream.reset();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0], *streaming_wav_header({1, 16000, 32, SampleKind::Float}));
  // 16000 Hz times 0.1 s is 1600 mono samples, out of about 300 ms of reading.
  EXPECT_GT(float_samples(messages, 1).size(), 1600u);  // more than 100 ms of sound
}

TEST(PulseCapture, MicrophoneRecordsTheDefaultSource) {
  REQUIRE_SOUND_SERVER();
  auto host = platform::make_default_audio_host();
  ::testing::internal::CaptureStdout();
  auto outcome = capture_microphone(*host);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_NE(printed.find("Using input device (microphone): Microphone\n"), std::string::npos) << printed;
  AudioCapture capture = std::move(outcome).value();
  ASSERT_TRUE(capture.stream->play().ok());

  const auto stop_after = std::chrono::steady_clock::now() + 500ms;
  auto messages = read_while(*capture.receiver, [&] { return std::chrono::steady_clock::now() < stop_after; });
  ASSERT_FALSE(messages.empty());
  // The environment's default microphone is recorded as 1 channel at 16000 Hz, 16-bit integer.
  EXPECT_EQ(messages[0], *streaming_wav_header({1, 16000, 16, SampleKind::Integer}));
  std::size_t bytes = 0;
  for (std::size_t i = 1; i < messages.size(); ++i) {
    ASSERT_EQ(messages[i].size() % 2, 0u);  // whole 16-bit mono frames
    bytes += messages[i].size();
  }
  // 2000 bytes are 1000 frames, about 62 ms at 16 kHz mono.
  EXPECT_GT(bytes, 2000u);

  capture.stream.reset();  // stops the capture thread's calls and ends the channel
  std::vector<Bytes> rest;
  // Loops until drain returns false after the stream was released above.
  while (capture.receiver->drain(rest)) {
  }
}

// A socket that takes connections and never answers: a hung sound server.
class SilentServer {
 public:
  SilentServer() {
    // The socket file lives in the object's own temporary directory, and missing_address() points
    // at a name in that directory where no socket exists.
    path_ = (dir_.path() / "native").string();
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed sockaddr_un, together with copying at most size - 1 bytes, keeps sun_path
    // terminated.
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    // The socket listens with a backlog of 8 but never accepts or writes. bound_ is false if bind
    // or listen fails.
    bound_ = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 8) == 0;
  }
  ~SilentServer() {
    if (fd_ >= 0) close(fd_);
  }
  bool bound() const { return bound_; }
  std::string address() const { return "unix:" + path_; }
  std::string missing_address() const { return "unix:" + (dir_.path() / "absent").string(); }

 private:
  tavik::testing::TempDirectory dir_{"tavik-silent"};
  std::string path_;
  int fd_ = -1;
  bool bound_ = false;
};

TEST(PulseDeadline, AHungOrAbsentServerGivesTheErrorTextsInsteadOfHanging) {
  SilentServer server;
  ASSERT_TRUE(server.bound());
  // The same checks run for a server that never answers and for a socket path that does not exist.
  for (const std::string& address : {server.address(), server.missing_address()}) {
    SCOPED_TRACE(address);
    const auto started = std::chrono::steady_clock::now();
    // Each host is given a 300 ms deadline.
    auto host = platform::pulse::make_pulse_audio_host({address, 300ms, "Tavik test"});
    std::ostringstream out;
    auto audios = list_audios(*host, out);
    ASSERT_FALSE(audios.ok());
    EXPECT_EQ(audios.error(), "Failed to get list of devices");
    // With no server, the default commands succeed and answer null rather than failing.
    EXPECT_EQ(*default_audio(*host), nullptr);
    EXPECT_EQ(*default_mic(*host), nullptr);
    auto capture = capture_system_audio(*host, out);
    ASSERT_FALSE(capture.ok());
    // The capture fails with the same text the transcription reports when no output device is
    // found.
    EXPECT_EQ(capture.error(), "No default output device found");
    // Bounded by the deadline, not by the server: a hang would never get here. The host
    // keeps the failure instead of waiting again for each call.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
  }
}

}  // namespace
}  // namespace tavik::audio
