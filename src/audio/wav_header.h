#pragma once
// The header that turns an endless stream of raw samples into one WAV file of unknown
// length: both RIFF size fields hold all ones.

#include <cstdint>
#include <optional>
#include <span>

#include "platform/audio.h"
#include "platform/shell.h"
#include "util/result.h"

namespace tavik::audio {

enum class SampleKind { Integer, Float };

struct WavFormat {
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::uint16_t bits_per_sample = 0;
  SampleKind sample_kind = SampleKind::Integer;
};

inline constexpr std::size_t WAV_HEADER_SHORT_SIZE = 44;
inline constexpr std::size_t WAV_HEADER_EXTENSIBLE_SIZE = 68;

// Bits the header declares for a sample of this format (8 x its size in bytes).
std::uint16_t bits_per_sample(platform::SampleFormat format);
SampleKind sample_kind(platform::SampleFormat format);
WavFormat wav_format_for(const platform::DeviceConfig& config);

// 44 bytes for one or two channels of at most 16 bits, the 68-byte extensible form
// otherwise. Fails for formats a WAV header cannot describe.
Result<platform::Bytes> streaming_wav_header(const WavFormat& format);

// The bytes per second a WAV header declares; nothing when `header` is not one.
std::optional<std::uint32_t> wav_byte_rate(std::span<const std::uint8_t> header);

}  // namespace tavik::audio
