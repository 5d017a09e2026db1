#pragma once
// The audio host as the core sees it: the sound devices of both directions with their
// default configurations, the default ones, and input streams that deliver buffers of
// samples on the host's own capture thread. Backends live in platform/<os>/; tests use
// their own fakes.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "util/result.h"

namespace tavik::platform {

// Sample formats a host can report. Samples are little-endian; the 24-bit format is held
// in the low three bytes of four.
enum class SampleFormat { I8, I16, I24, I32, I64, U8, U16, U32, U64, F32, F64 };

enum class DeviceDirection { Output, Input };

// The buffer sizes (in frames) a device accepts; empty when the host does not say.
struct BufferSizeRange {
  std::uint32_t min = 0;
  std::uint32_t max = 0;
};

struct DeviceConfig {
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::optional<BufferSizeRange> buffer_size;
  SampleFormat sample_format = SampleFormat::F32;
};

// What a stream is opened with: the device's channel count and rate, the host's default
// buffer size.
struct StreamConfig {
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
};

// One buffer of interleaved samples in the stream's format, whole frames.
using StreamDataCallback = std::function<void(std::span<const std::uint8_t> samples)>;
// A stream error, in the host's words: the stream has stopped delivering for good (its
// server went away). Called at most once; the stream is left for its owner to release.
using StreamErrorCallback = std::function<void(const std::string& description)>;

// A built input stream. It delivers nothing until played; destroying it stops delivery
// and releases both callbacks before it returns.
class InputStream {
 public:
  virtual ~InputStream() = default;
  virtual Result<void> play() = 0;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // The name a user knows the device by.
  virtual Result<std::string> name() const = 0;
  virtual DeviceDirection direction() const = 0;
  // The default configuration for the device's own direction.
  virtual Result<DeviceConfig> default_config() const = 0;
  // Captures from the device in `format`. On an output device this is loopback capture
  // of what the device plays. The callbacks run on the host's capture thread.
  virtual Result<std::unique_ptr<InputStream>> build_input_stream(
      const StreamConfig& config, SampleFormat format, StreamDataCallback on_data,
      StreamErrorCallback on_error) = 0;
};

class AudioHost {
 public:
  virtual ~AudioHost() = default;
  // Every active device of both directions, in the host's order.
  virtual Result<std::vector<std::shared_ptr<AudioDevice>>> devices() = 0;
  virtual std::shared_ptr<AudioDevice> default_output_device() = 0;
  virtual std::shared_ptr<AudioDevice> default_input_device() = 0;
};

// The host of the platform this build links. Cheap to make: it reaches the sound server
// on first use. Streams it builds may outlive it.
std::unique_ptr<AudioHost> make_default_audio_host();

}  // namespace tavik::platform
