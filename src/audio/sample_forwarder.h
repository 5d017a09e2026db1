#pragma once
// The data callback of a capture stream: queues the whole frames of each buffer the host
// delivers, packed into the channel's messages, without waiting.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "audio/sample_channel.h"
#include "platform/audio.h"

namespace tavik::audio {

inline constexpr std::size_t SILENCE_FILL_SAMPLES = 512;

enum class CaptureSource { SystemAudio, Microphone };

class SampleForwarder {
 public:
  // Nothing for a format capture does not take (only 32-bit float and 16-bit integers).
  static std::optional<SampleForwarder> for_format(SampleSender sender, platform::SampleFormat format,
                                                   std::uint16_t channels, CaptureSource source);

  // The frames that do not fit are dropped whole, so channels never change places. An
  // empty buffer from system sound becomes silence, keeping the recogniser's stream
  // moving while nothing plays.
  void forward_samples(std::span<const std::uint8_t> buffer);

  // Samples of silence sent for one empty buffer: whole frames, at most 512 samples.
  std::size_t silence_fill_samples() const;

 private:
  SampleForwarder(SampleSender sender, std::size_t sample_bytes, std::uint16_t channels, bool to_signed,
                  bool fill_silence);
  std::size_t frame_bytes() const { return sample_bytes_ * channels_; }

  SampleSender sender_;
  std::size_t sample_bytes_;
  std::uint16_t channels_;
  bool to_signed_;  // 16-bit unsigned samples become signed, as the header declares
  bool fill_silence_;
  std::vector<std::uint8_t> silence_;
  std::vector<std::uint8_t> converted_;  // kept between buffers, so converting rarely allocates
};

}  // namespace tavik::audio
