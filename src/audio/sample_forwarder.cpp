#include "audio/sample_forwarder.h"

#include <algorithm>
#include <utility>

namespace tavik::audio {

std::optional<SampleForwarder> SampleForwarder::for_format(SampleSender sender, platform::SampleFormat format,
                                                           std::uint16_t channels, CaptureSource source) {
  using platform::SampleFormat;
  const bool fill_silence = source == CaptureSource::SystemAudio;
  const std::uint16_t frame_channels = std::max<std::uint16_t>(channels, 1);
  switch (format) {
    case SampleFormat::F32:
      return SampleForwarder(std::move(sender), 4, frame_channels, false, fill_silence);
    case SampleFormat::U16:
      return SampleForwarder(std::move(sender), 2, frame_channels, true, fill_silence);
    case SampleFormat::I16:
      return SampleForwarder(std::move(sender), 2, frame_channels, false, fill_silence);
    default:
      return std::nullopt;
  }
}

SampleForwarder::SampleForwarder(SampleSender sender, std::size_t sample_bytes, std::uint16_t channels,
                                 bool to_signed, bool fill_silence)
    : sender_(std::move(sender)),
      sample_bytes_(sample_bytes),
      channels_(channels),
      to_signed_(to_signed),
      fill_silence_(fill_silence) {
  frame_.reserve(channels_);
}

std::size_t SampleForwarder::silence_fill_samples() const {
  const std::size_t whole = SILENCE_FILL_SAMPLES - SILENCE_FILL_SAMPLES % channels_;
  return std::max<std::size_t>(whole, channels_);
}

void SampleForwarder::forward_samples(std::span<const std::uint8_t> buffer) {
  const std::size_t samples = buffer.size() / sample_bytes_;
  if (samples == 0) {
    if (fill_silence_) send_silence();
    return;
  }
  const std::size_t frame_bytes = sample_bytes_ * channels_;
  const std::size_t frames = samples / channels_;  // hosts deliver whole frames
  for (std::size_t f = 0; f < frames; ++f) {
    if (!send_frame(buffer.data() + f * frame_bytes, to_signed_)) return;
  }
}

bool SampleForwarder::send_frame(const std::uint8_t* samples, bool convert) {
  // Look for room before allocating: while the reader lags, most frames are dropped.
  if (!sender_.has_room(channels_)) return true;
  frame_.clear();
  for (std::size_t c = 0; c < channels_; ++c) {
    const std::uint8_t* sample = samples + c * sample_bytes_;
    platform::Bytes message(sample, sample + sample_bytes_);
    if (convert) message[1] ^= 0x80;  // little-endian high byte: x ^ 0x8000
    frame_.push_back(std::move(message));
  }
  return sender_.try_send_all(frame_) != SendStatus::Closed;
}

void SampleForwarder::send_silence() {
  // Already signed silence: all bytes zero, whatever the source format.
  const std::vector<std::uint8_t> zeros(sample_bytes_ * channels_, 0);
  const std::size_t frames = silence_fill_samples() / channels_;
  for (std::size_t f = 0; f < frames; ++f) {
    if (!send_frame(zeros.data(), false)) return;
  }
}

}  // namespace tavik::audio
