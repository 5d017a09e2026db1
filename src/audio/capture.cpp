/*
 * Opens one turn's capture of either the default output device (loopback) or the default input
 * device, through one shared routine driven by a table of per-source messages. The routine
 * resolves the device, its default configuration and its name, and logs them. It then creates a
 * fresh channel and sends the streaming WAV header as the channel's first message. Last it builds
 * the input stream: the data callback forwards samples into that channel, and the error callback
 * prints the error and records it as the capture's fault. The stream comes back built but not
 * started.
 */
#include "audio/capture.h"

#include <memory>
#include <utility>

#include "audio/sample_channel.h"
#include "audio/wav_header.h"

namespace tavik::audio {
namespace {

// Which default device to open, and the texts that its failures and log lines use.
struct SourceTexts {
  CaptureSource source;
  const char* no_device;
  const char* config_failed;
  const char* using_device;
  const char* default_config;
  const char* unsupported_format;
  const char* build_failed;
};

constexpr SourceTexts SYSTEM_AUDIO = {
    CaptureSource::SystemAudio,
    "No default output device found",
    "Failed to get default output config",
    "Using system output device: ",
    "Default output config: ",
    "Unsupported sample format for system output capture",
    "Failed to build input stream for system audio",
};

constexpr SourceTexts MICROPHONE = {
    CaptureSource::Microphone,
    "No default input device found",
    "Failed to get default input config",
    "Using input device (microphone): ",
    "Default input config: ",
    "Unsupported sample format for microphone input",
    "Failed to build input stream for microphone",
};

class HostCaptureStream final : public CaptureStream {
 public:
  explicit HostCaptureStream(std::unique_ptr<platform::InputStream> stream) : stream_(std::move(stream)) {}
  Result<void> play() override { return stream_->play(); }

 private:
  std::unique_ptr<platform::InputStream> stream_;
};

Result<AudioCapture> open_capture(platform::AudioHost& host, const SourceTexts& texts, std::ostream& out) {
  std::shared_ptr<platform::AudioDevice> device = texts.source == CaptureSource::SystemAudio
                                                      ? host.default_output_device()
                                                      : host.default_input_device();
  if (!device) return make_error(texts.no_device);

  auto config = device->default_config();
  if (!config) return make_error(std::string(texts.config_failed) + ": " + config.error());

  auto name = device->name();
  // Carries the library's text alone under its own code, without a step prefix, so the
  // transcription can report it in words of its own.
  if (!name) return make_error(ErrorCode::DeviceNameUnreadable, name.error());

  out << texts.using_device << *name << '\n';
  out << texts.default_config << describe_config(*config) << '\n';
  out.flush();

  SampleChannel channel = make_sample_channel(AUDIO_CHANNEL_CAPACITY);

  // The header goes in before the stream exists, so no samples can come ahead of it; a format the
  // header cannot describe fails here.
  auto header = streaming_wav_header(wav_format_for(*config));
  if (!header) return make_error(texts.unsupported_format);
  // send waits while the ring is full and fails only once the receiver is gone.
  if (channel.sender.send(std::move(*header)) != SendStatus::Sent) return make_error("Failed to send WAV header");

  auto forwarder = SampleForwarder::for_format(std::move(channel.sender), config->sample_format,
                                               config->channels, texts.source);
  // The forwarder has its own set of formats; a format outside it is reported under the same text.
  if (!forwarder) return make_error(texts.unsupported_format);

  // The channel has one sender: copies of the stream's callback share the forwarder.
  auto forward = [shared = std::make_shared<SampleForwarder>(std::move(*forwarder))](
                     std::span<const std::uint8_t> samples) { shared->forward_samples(samples); };
  // Shared by the error callback and the returned capture, so a fault reported on the capture
  // thread reaches the turn.
  auto fault = std::make_shared<CaptureFault>();
  auto stream = device->build_input_stream(
      platform::StreamConfig{config->channels, config->sample_rate}, config->sample_format,
      std::move(forward), [fault](const std::string& description) {
        report_stream_error(description);
        fault->report(description);
      });
  if (!stream) return make_error(std::string(texts.build_failed) + ": " + stream.error());

  return AudioCapture{std::make_unique<HostCaptureStream>(std::move(*stream)), std::move(channel.receiver),
                      std::move(fault)};
}

}  // namespace

Result<AudioCapture> capture_system_audio(platform::AudioHost& host, std::ostream& out) {
  return open_capture(host, SYSTEM_AUDIO, out);
}

Result<AudioCapture> capture_microphone(platform::AudioHost& host, std::ostream& out) {
  return open_capture(host, MICROPHONE, out);
}

void report_stream_error(const std::string& description, std::ostream& err) {
  err << "Stream error: " << description << std::endl;
}

// Each call makes its own host; the opener keeps only the factory and the source.
CaptureOpener make_capture_opener(CaptureSource source, AudioHostFactory make_host) {
  return [source, make_host = std::move(make_host)]() -> Result<AudioCapture> {
    auto host = make_host();
    return source == CaptureSource::SystemAudio ? capture_system_audio(*host) : capture_microphone(*host);
  };
}

}  // namespace tavik::audio
