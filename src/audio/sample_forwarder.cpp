/*
 * Turns each buffer from the host into whole frames and hands them to the sender without waiting.
 * for_format picks the sample width and whether 16-bit unsigned samples are flipped to signed. The
 * constructor builds a silence buffer once for system audio. forward_samples trims the buffer,
 * converts it and sends it.
 */
#include "audio/sample_forwarder.h"

#include <algorithm>
#include <utility>

namespace tavik::audio {

std::optional<SampleForwarder> SampleForwarder::for_format(SampleSender sender, platform::SampleFormat format,
                                                           std::uint16_t channels, CaptureSource source) {
  using platform::SampleFormat;
  const bool fill_silence = source == CaptureSource::SystemAudio;
  // A channel count of 0 becomes 1, so frame_bytes() is never zero; forward_samples takes the
  // buffer size modulo frame_bytes().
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
  // Already signed silence: all bytes zero, whatever the source format.
  if (fill_silence_) silence_.assign(silence_fill_samples() * sample_bytes_, 0);
}

std::size_t SampleForwarder::silence_fill_samples() const {
  // Rounds 512 down to whole frames: with 3 channels, 512 - 512 % 3 = 510 samples, which is 170
  // frames.
  const std::size_t whole = SILENCE_FILL_SAMPLES - SILENCE_FILL_SAMPLES % channels_;
  // With more channels than 512, say 600, whole is 0, so one frame of 600 samples is sent instead.
  return std::max<std::size_t>(whole, channels_);
}

void SampleForwarder::forward_samples(std::span<const std::uint8_t> buffer) {
  // A buffer shorter than one sample counts as empty.
  if (buffer.size() < sample_bytes_) {
    if (fill_silence_) (void)sender_.try_send_frames(silence_, frame_bytes());
    return;
  }
  // For stereo I16 a frame is 4 bytes, so a 10-byte buffer sends only its first 8 bytes.
  std::span<const std::uint8_t> frames = buffer.first(buffer.size() - buffer.size() % frame_bytes());
  if (to_signed_) {
    converted_.assign(frames.begin(), frames.end());
    // The high byte of each 16-bit sample is taken to sit at the odd offset; flipping its top bit
    // moves the unsigned midpoint 0x8000 to signed 0.
    for (std::size_t high = 1; high < converted_.size(); high += 2) converted_[high] ^= 0x80;  // x ^ 0x8000
    frames = converted_;
  }
  (void)sender_.try_send_frames(frames, frame_bytes());
}

}  // namespace tavik::audio
