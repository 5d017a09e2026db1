/*
 * Tests audio capture against a fake host. It covers the message and error code of each setup
 * failure, and the messages a working capture sends: a WAV header first, then samples, with
 * unsigned 16-bit made signed and silence for an empty system buffer. It also covers dropping when
 * the channel is full, the end of the channel when the stream is released, stream-fault reporting,
 * and a fresh host per opener call. OpenCapture makes a device the host's default for its source,
 * opens the capture and keeps what it printed, so each test only delivers buffers and drains the
 * receiver.
 */
#include "audio/capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "audio/sample_channel.h"
#include "audio/wav_header.h"
#include "fake_audio_host.h"

namespace tavik::audio {
namespace {

using platform::Bytes;
using platform::DeviceDirection;
using platform::SampleFormat;
using testing::FakeAudioDevice;
using testing::FakeAudioHost;
using testing::FakeDeviceSpec;

// Defaults give a stereo 48 kHz output and a mono 16 kHz input, the shapes that the printed-config
// expectations below spell out.
FakeDeviceSpec output_spec(SampleFormat format, std::uint16_t channels = 2, std::uint32_t rate = 48000) {
  return FakeDeviceSpec::make("Speakers", DeviceDirection::Output,
                              platform::DeviceConfig{channels, rate, std::nullopt, format});
}
FakeDeviceSpec input_spec(SampleFormat format, std::uint16_t channels = 1, std::uint32_t rate = 16000) {
  return FakeDeviceSpec::make("Microphone", DeviceDirection::Input,
                              platform::DeviceConfig{channels, rate, std::nullopt, format});
}

// Picks the capture entry point by source, so a parameterised case can name either.
Result<AudioCapture> open(FakeAudioHost& host, CaptureSource source, std::ostream& out) {
  return source == CaptureSource::SystemAudio ? capture_system_audio(host, out) : capture_microphone(host, out);
}

// The samples' bytes as held in memory, so on a little-endian host le_bytes<std::int16_t>({-2,
// 300}) gives FE FF 2C 01, the bytes the microphone test expects.
template <class T>
Bytes le_bytes(std::initializer_list<T> samples) {
  Bytes bytes(samples.size() * sizeof(T));
  std::memcpy(bytes.data(), std::data(samples), bytes.size());
  return bytes;
}

// Collects whatever the receiver has queued at that moment, ignoring the flag that drain returns.
std::vector<Bytes> drain_all(SampleReceiver& receiver) {
  std::vector<Bytes> out;
  receiver.drain(out);
  return out;
}

// A capture set up on a fake device, ready to be driven.
struct OpenCapture {
  FakeAudioHost host;
  std::shared_ptr<FakeAudioDevice> device;
  // Left default-constructed when opening failed; the failure is then already recorded by the
  // constructor.
  AudioCapture capture;
  // What opening printed about the device and its config, compared whole in the first two tests.
  std::string printed;

  // Makes the device the default output for system audio or the default input for the microphone
  // before opening, because the openers take the host's default. An opening failure becomes a test
  // failure instead of an exception.
  OpenCapture(CaptureSource source, FakeDeviceSpec spec) {
    device = host.add(std::move(spec));
    (source == CaptureSource::SystemAudio ? host.default_output : host.default_input) = device;
    std::ostringstream out;
    auto outcome = open(host, source, out);
    printed = out.str();
    if (!outcome) ADD_FAILURE() << outcome.error();
    else capture = std::move(outcome).value();
  }
  // Drops the first message, the WAV header, which comes before any sample; an empty queue stays
  // empty.
  std::vector<Bytes> samples_after_header() {
    auto messages = drain_all(*capture.receiver);
    if (!messages.empty()) messages.erase(messages.begin());
    return messages;
  }
  // The sample bytes after the header, checking that every message holds whole frames
  // and no more than a message's room.
  Bytes sample_bytes(std::size_t frame_bytes) {
    Bytes bytes;
    for (const Bytes& message : samples_after_header()) {
      // frame_bytes is channels times sample size, e.g. 4 for stereo 16-bit, so a 6-byte message
      // would split a frame and fail here.
      EXPECT_EQ(message.size() % frame_bytes, 0u);
      EXPECT_LE(message.size(), AUDIO_MESSAGE_BYTES);
      bytes.insert(bytes.end(), message.begin(), message.end());
    }
    return bytes;
  }
};

// One row of the parameterised setup-failure test: `arrange` prepares the host, and `message` and
// `code` are the exact error expected, where code stays General unless a row gives one.
struct SetupFailureCase {
  const char* label;
  CaptureSource source;
  std::function<void(FakeAudioHost&)> arrange;
  std::string message;
  ErrorCode code = ErrorCode::General;
};

// Lets gtest print a case by its label instead of as raw bytes.
void PrintTo(const SetupFailureCase& c, std::ostream* os) { *os << c.label; }

class CaptureSetupFailure : public ::testing::TestWithParam<SetupFailureCase> {};

TEST_P(CaptureSetupFailure, FailsWithTheStepsTextAndBuildsNoStream) {
  const SetupFailureCase& c = GetParam();
  FakeAudioHost host;
  c.arrange(host);
  std::ostringstream out;
  auto outcome = open(host, c.source, out);
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error(), c.message);
  EXPECT_EQ(outcome.error_code(), c.code);
  // rfind with position 0 is a prefix test: only cases that failed before the build step are
  // checked for having built no stream.
  for (const auto& device : host.devices_list) {
    if (c.message.rfind("Failed to build", 0) != 0) {
      EXPECT_EQ(device->streams_built(), 0);
    }
  }
}

// Adds the device and makes it the default for the source's direction, as OpenCapture does.
void set_default(FakeAudioHost& host, CaptureSource source, FakeDeviceSpec spec) {
  auto device = host.add(std::move(spec));
  (source == CaptureSource::SystemAudio ? host.default_output : host.default_input) = device;
}

std::vector<SetupFailureCase> setup_failures() {
  using S = CaptureSource;
  // The first two rows add only a device of the other direction and set no default, so the wanted
  // kind of default device is absent.
  std::vector<SetupFailureCase> cases = {
      {"no_output_device", S::SystemAudio, [](FakeAudioHost& h) { h.add(input_spec(SampleFormat::I16)); },
       "No default output device found"},
      {"no_input_device", S::Microphone, [](FakeAudioHost& h) { h.add(output_spec(SampleFormat::F32)); },
       "No default input device found"},
      {"output_config_unreadable", S::SystemAudio,
       [](FakeAudioHost& h) {
         auto spec = output_spec(SampleFormat::F32);
         spec.config_error = "device gone";
         set_default(h, S::SystemAudio, spec);
       },
       "Failed to get default output config: device gone"},
      {"input_config_unreadable", S::Microphone,
       [](FakeAudioHost& h) {
         auto spec = input_spec(SampleFormat::I16);
         spec.config_error = "device gone";
         set_default(h, S::Microphone, spec);
       },
       "Failed to get default input config: device gone"},
      {"output_name_unreadable", S::SystemAudio,
       [](FakeAudioHost& h) {
         // An unreadable name is the one row with its own code, DeviceNameUnreadable, and its
         // message is the device's error text with no prefix.
         auto spec = output_spec(SampleFormat::F32);
         spec.name_error = "no name";
         set_default(h, S::SystemAudio, spec);
       },
       "no name", ErrorCode::DeviceNameUnreadable},
      {"output_stream_not_built", S::SystemAudio,
       [](FakeAudioHost& h) {
         // The system-audio build failure still says "input stream", although the device is an
         // output.
         auto spec = output_spec(SampleFormat::F32);
         spec.build_error = "busy";
         set_default(h, S::SystemAudio, spec);
       },
       "Failed to build input stream for system audio: busy"},
      {"input_stream_not_built", S::Microphone,
       [](FakeAudioHost& h) {
         auto spec = input_spec(SampleFormat::I16);
         spec.build_error = "busy";
         set_default(h, S::Microphone, spec);
       },
       "Failed to build input stream for microphone: busy"},
  };
  // Formats outside float32 / u16 / s16, whether a header can be written for them or not.
  for (SampleFormat format : {SampleFormat::I32, SampleFormat::U8, SampleFormat::F64, SampleFormat::I64}) {
    // Each format adds one system-audio and one microphone row, each source with its single
    // expected message.
    cases.push_back({"unsupported_output", S::SystemAudio,
                     [format](FakeAudioHost& h) { set_default(h, S::SystemAudio, output_spec(format)); },
                     "Unsupported sample format for system output capture"});
    cases.push_back({"unsupported_input", S::Microphone,
                     [format](FakeAudioHost& h) { set_default(h, S::Microphone, input_spec(format)); },
                     "Unsupported sample format for microphone input"});
  }
  return cases;
}

// Names join the label and the case index, e.g. unsupported_output_7 for the first format, since
// the unsupported-format rows repeat their labels.
INSTANTIATE_TEST_SUITE_P(Capture, CaptureSetupFailure, ::testing::ValuesIn(setup_failures()),
                         [](const auto& info) { return std::string(info.param.label) + "_" + std::to_string(info.index); });

TEST(Capture, SystemAudioSendsTheHeaderFirstThenTheFloatsAsDelivered) {
  OpenCapture open(CaptureSource::SystemAudio, output_spec(SampleFormat::F32));
  ASSERT_TRUE(open.capture.stream);
  EXPECT_EQ(open.printed,
            "Using system output device: Speakers\n"
            "Default output config: DeviceConfig { channels: 2, sample_rate: 48000, buffer_size: Unknown, "
            "sample_format: f32 }\n");
  auto stream = open.device->stream();
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->config.channels, 2);
  EXPECT_EQ(stream->config.sample_rate, 48000u);
  EXPECT_EQ(stream->format, SampleFormat::F32);
  // The stream is built paused and plays only once the capture's play() is called.
  EXPECT_FALSE(stream->playing);
  ASSERT_TRUE(open.capture.stream->play().ok());
  EXPECT_TRUE(stream->playing);
  stream.reset();

  // Four floats are two stereo frames; they come back byte for byte as one message after a header
  // that declares 2 channels, 48000 Hz and 32-bit float.
  open.device->deliver(le_bytes<float>({0.25f, -0.5f, 1.0f, 0.0f}));
  auto messages = drain_all(*open.capture.receiver);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], *streaming_wav_header({2, 48000, 32, SampleKind::Float}));
  EXPECT_EQ(messages[1], le_bytes<float>({0.25f, -0.5f, 1.0f, 0.0f}));
}

TEST(Capture, MicrophoneSendsAShortHeaderAndItsSixteenBitSamples) {
  OpenCapture open(CaptureSource::Microphone, input_spec(SampleFormat::I16));
  EXPECT_EQ(open.printed,
            "Using input device (microphone): Microphone\n"
            "Default input config: DeviceConfig { channels: 1, sample_rate: 16000, buffer_size: Unknown, "
            "sample_format: i16 }\n");
  open.device->deliver(le_bytes<std::int16_t>({-2, 300}));
  auto messages = drain_all(*open.capture.receiver);
  ASSERT_EQ(messages.size(), 2u);
  // Only the header's size is checked here: WAV_HEADER_SHORT_SIZE for 16-bit integer samples.
  EXPECT_EQ(messages[0].size(), WAV_HEADER_SHORT_SIZE);
  EXPECT_EQ(messages[1], (Bytes{0xFE, 0xFF, 0x2C, 0x01}));
}

TEST(Capture, UnsignedSixteenBitSamplesAreSentSigned) {
  OpenCapture open(CaptureSource::Microphone, input_spec(SampleFormat::U16));
  // Unsigned samples are shifted by 0x8000: 0x0000 becomes -32768, 0x8000 becomes 0, 0xFFFF
  // becomes 32767 and 0x8001 becomes 1.
  open.device->deliver(le_bytes<std::uint16_t>({0x0000, 0x8000, 0xFFFF, 0x8001}));
  EXPECT_EQ(open.sample_bytes(2), le_bytes<std::int16_t>({-32768, 0, 32767, 1}));
}

TEST(Capture, EmptyBufferFillsSilenceForSystemSoundOnly) {
  struct Case {
    CaptureSource source;
    FakeDeviceSpec spec;
    std::size_t samples;
    std::size_t bytes;
  };
  // For system audio, an empty delivery becomes 512 zero samples cut down to whole frames, so six
  // channels give 85 frames or 510 samples. For the microphone, no sample bytes follow the header.
  const Case cases[] = {
      {CaptureSource::SystemAudio, output_spec(SampleFormat::F32, 2), 512, 4},
      {CaptureSource::SystemAudio, output_spec(SampleFormat::U16, 2), 512, 2},
      {CaptureSource::SystemAudio, output_spec(SampleFormat::I16, 6), 510, 2},  // whole frames of six
      {CaptureSource::Microphone, input_spec(SampleFormat::I16, 1), 0, 2},
      {CaptureSource::Microphone, input_spec(SampleFormat::F32, 2), 0, 4},
  };
  for (const Case& c : cases) {
    OpenCapture open(c.source, c.spec);
    // The expected length is samples times sample size, e.g. 512 × 4 = 2048 bytes for stereo
    // float, checked in frames of sample size times channels.
    open.device->deliver({});
    // Signed zero, also for u16.
    EXPECT_EQ(open.sample_bytes(c.bytes * c.spec.config.channels), Bytes(c.samples * c.bytes, 0))
        << c.spec.config.channels << " channels";
  }
}

// Views the samples' memory as bytes, two per sample, without copying. A braced list makes a
// temporary vector that lives to the end of the full expression using the span.
std::span<const std::uint8_t> as_bytes(const std::vector<std::int16_t>& samples) {
  return {reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size() * 2};
}

TEST(Capture, AFullChannelDropsWholeFramesSoChannelsNeverSwap) {
  OpenCapture open(CaptureSource::SystemAudio, output_spec(SampleFormat::I16, 2));
  // Stereo 16-bit frames are 4 bytes, so this is how many whole frames one message holds.
  constexpr std::size_t FRAMES_PER_MESSAGE = AUDIO_MESSAGE_BYTES / 4;
  // The header and 1022 full messages leave room for one message.
  const std::vector<std::int16_t> fill((AUDIO_CHANNEL_CAPACITY - 2) * FRAMES_PER_MESSAGE * 2, 0);
  // Two samples per frame make the fill exactly AUDIO_CHANNEL_CAPACITY - 2 full messages, so with
  // the header the queue is one message short of capacity.
  open.device->deliver(as_bytes(fill));
  // One frame more than that message holds: left negative, right positive.
  std::vector<std::int16_t> late;
  // `frame <= FRAMES_PER_MESSAGE` runs FRAMES_PER_MESSAGE + 1 times, one frame beyond the last
  // message's room.
  for (std::size_t frame = 0; frame <= FRAMES_PER_MESSAGE; ++frame) late.insert(late.end(), {-1, 1});
  open.device->deliver(as_bytes(late));
  auto first = drain_all(*open.capture.receiver);
  ASSERT_EQ(first.size(), AUDIO_CHANNEL_CAPACITY);
  // The last message holds whole frames only; the frame beyond the room was dropped whole.
  EXPECT_EQ(first.back(), Bytes(as_bytes(late).begin(), as_bytes(late).end() - 4));

  // Draining made room again, so a small delivery arrives whole as one message.
  open.device->deliver(as_bytes({-3, 3, -4, 4}));
  EXPECT_EQ(drain_all(*open.capture.receiver), (std::vector<Bytes>{le_bytes<std::int16_t>({-3, 3, -4, 4})}));
}

TEST(Capture, AFullChannelDropsWithoutBlockingTheCaptureThread) {
  OpenCapture open(CaptureSource::Microphone, input_spec(SampleFormat::I16, 1));
  // More samples than the whole channel holds, with 5000 to spare, and no reader runs during the
  // delivery.
  const std::vector<std::int16_t> lots(AUDIO_CHANNEL_CAPACITY * AUDIO_MESSAGE_BYTES / 2 + 5000, 7);
  // Returns at once although nobody reads: everything past the capacity is dropped.
  open.device->deliver(as_bytes(lots));
  // The header takes one of the AUDIO_CHANNEL_CAPACITY places, leaving capacity - 1 full messages
  // of samples; the rest is dropped.
  EXPECT_EQ(open.sample_bytes(2).size(), (AUDIO_CHANNEL_CAPACITY - 1) * AUDIO_MESSAGE_BYTES);
}

TEST(Capture, ReleasingTheStreamEndsTheChannelAfterQueuedSamples) {
  OpenCapture open(CaptureSource::SystemAudio, output_spec(SampleFormat::F32, 1));
  open.device->deliver(le_bytes<float>({0.5f}));
  // Releasing the stream ends the channel, but the receiver still gives what was queued: the
  // header and the one float message.
  open.capture.stream.reset();
  EXPECT_FALSE(open.device->deliver(le_bytes<float>({0.5f})));  // the callbacks are gone with it
  std::vector<Bytes> out;
  EXPECT_TRUE(open.capture.receiver->drain(out));
  EXPECT_EQ(out.size(), 2u);
  // With the channel ended and emptied, drain now answers false.
  EXPECT_FALSE(open.capture.receiver->drain(out));
}

TEST(Capture, StreamErrorsArePrintedAndReportedOnceAsTheCapturesFault) {
  std::ostringstream err;
  // One line per error goes to the stream given.
  report_stream_error("device unplugged", err);
  EXPECT_EQ(err.str(), "Stream error: device unplugged\n");

  OpenCapture open(CaptureSource::Microphone, input_spec(SampleFormat::I16, 1));
  int told = 0;
  open.capture.fault->on_report([&told] { ++told; });
  EXPECT_EQ(open.capture.fault->description(), std::nullopt);
  ::testing::internal::CaptureStderr();
  // Both errors are printed to standard error, but only the first becomes the fault's description
  // and wakes the listener.
  open.device->fail_stream("Connection terminated");
  open.device->fail_stream("Bad state");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Stream error: Connection terminated\nStream error: Bad state\n");
  EXPECT_EQ(open.capture.fault->description(), "Connection terminated");
  EXPECT_EQ(told, 1);
  // A listener that comes after the report is told at once.
  open.capture.fault->on_report([&told] { ++told; });
  EXPECT_EQ(told, 2);
  // The stream is left to its owner: what the host still delivers is queued.
  open.device->deliver(le_bytes<std::int16_t>({5}));
  EXPECT_EQ(open.samples_after_header().size(), 1u);
}

TEST(Capture, OpenerMakesAFreshHostForEachTurn) {
  int hosts = 0;
  // The factory runs on every opener call, so each opening gets its own host and two calls leave
  // hosts at 2.
  CaptureOpener opener = make_capture_opener(CaptureSource::Microphone, [&hosts] {
    ++hosts;
    auto host = std::make_unique<FakeAudioHost>();
    host->default_input = host->add(input_spec(SampleFormat::I16));
    return host;
  });
  ::testing::internal::CaptureStdout();
  auto first = opener();
  auto second = opener();
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(hosts, 2);
  EXPECT_TRUE(first.ok());
  EXPECT_TRUE(second.ok());
}

}  // namespace
}  // namespace tavik::audio
