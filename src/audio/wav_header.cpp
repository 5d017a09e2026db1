/*
 * Builds the header that lets a raw sample stream be read as a WAV file of unknown length, and
 * reads the byte rate back out of such a header. Device formats are first mapped to a bit depth
 * and a sample kind. streaming_wav_header then checks them, picks the 44-byte PCM form or the
 * 68-byte extensible form, and writes each field little-endian through ByteWriter.
 */
#include "audio/wav_header.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace tavik::audio {
namespace {

using platform::SampleFormat;

// Written into both the RIFF size and the data size, since the stream's length is never known.
constexpr std::uint32_t UNKNOWN_SIZE = 0xFFFFFFFF;
constexpr std::uint16_t FORMAT_PCM = 1;
constexpr std::uint16_t FORMAT_EXTENSIBLE = 0xFFFE;
constexpr unsigned MAX_MASKED_CHANNELS = 18;  // speaker positions a channel mask can name

// KSDATAFORMAT_SUBTYPE_PCM / _IEEE_FLOAT, in the GUID's stored byte order.
constexpr std::array<std::uint8_t, 16> PCM_SUBFORMAT = {
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
    0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr std::array<std::uint8_t, 16> FLOAT_SUBFORMAT = {
    0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
    0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Appends little-endian fields. tag copies the four characters without the terminating NUL.
class ByteWriter {
 public:
  explicit ByteWriter(std::size_t size) { bytes_.reserve(size); }
  void tag(const char (&text)[5]) { bytes_.insert(bytes_.end(), text, text + 4); }
  void u16(std::uint16_t v) {
    bytes_.push_back(static_cast<std::uint8_t>(v));
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  void u32(std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  void raw(const std::array<std::uint8_t, 16>& data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
  platform::Bytes take() { return std::move(bytes_); }

 private:
  platform::Bytes bytes_;
};

}  // namespace

std::uint16_t bits_per_sample(SampleFormat format) {
  switch (format) {
    case SampleFormat::I8:
    case SampleFormat::U8:
      return 8;
    case SampleFormat::I16:
    case SampleFormat::U16:
      return 16;
    case SampleFormat::I24:  // held in four bytes
    case SampleFormat::I32:
    case SampleFormat::U32:
    case SampleFormat::F32:
      return 32;
    case SampleFormat::I64:
    case SampleFormat::U64:
    case SampleFormat::F64:
      return 64;
  }
  return 0;
}

SampleKind sample_kind(SampleFormat format) {
  return format == SampleFormat::F32 || format == SampleFormat::F64 ? SampleKind::Float
                                                                    : SampleKind::Integer;
}

WavFormat wav_format_for(const platform::DeviceConfig& config) {
  return WavFormat{config.channels, config.sample_rate, bits_per_sample(config.sample_format),
                   sample_kind(config.sample_format)};
}

Result<platform::Bytes> streaming_wav_header(const WavFormat& format) {
  const auto bits = format.bits_per_sample;
  // 64-bit formats fail here, as does the 0 that bits_per_sample returns for unknown ones.
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    return make_error("a WAV header cannot hold " + std::to_string(bits) + "-bit samples");
  }
  if (format.sample_kind == SampleKind::Float && bits != 32) {
    return make_error("float samples need 32 bits, not " + std::to_string(bits));
  }
  if (format.channels == 0) return make_error("a WAV stream needs at least one channel");

  // Since bits is one of 8, 16, 24 or 32 here, this is exact: 24 bits gives 3 bytes.
  const std::uint32_t bytes_per_sample = (bits + 7u) / 8u;
  const std::uint32_t block_align = format.channels * bytes_per_sample;
  // Example: 16384 channels of 32 bits make 65536, one more than the 16-bit field holds.
  if (block_align > 0xFFFF) return make_error("too many channels for a WAV header");
  const std::uint64_t byte_rate = std::uint64_t{format.sample_rate} * block_align;
  if (byte_rate > 0xFFFFFFFFu) return make_error("the byte rate does not fit a WAV header");

  // Example: stereo 16-bit at 48000 Hz takes the short form, with block_align 4 and byte rate
  // 192000. Six channels of 24 bits take the extensible form.
  const bool short_form = format.channels <= 2 && bits <= 16;
  ByteWriter out(short_form ? WAV_HEADER_SHORT_SIZE : WAV_HEADER_EXTENSIBLE_SIZE);
  out.tag("RIFF");
  out.u32(UNKNOWN_SIZE);
  out.tag("WAVE");
  out.tag("fmt ");
  // The fmt chunk body is 16 bytes for plain PCM, or 40 with the size field and the 22-byte
  // extension.
  out.u32(short_form ? 16 : 40);
  out.u16(short_form ? FORMAT_PCM : FORMAT_EXTENSIBLE);
  out.u16(format.channels);
  out.u32(format.sample_rate);
  out.u32(static_cast<std::uint32_t>(byte_rate));
  out.u16(static_cast<std::uint16_t>(block_align));
  if (short_form) {
    out.u16(bits);
  } else {
    out.u16(static_cast<std::uint16_t>(bytes_per_sample * 8));  // container size
    out.u16(22);                                                // extension length
    out.u16(bits);                                              // valid bits
    const unsigned masked = std::min<unsigned>(format.channels, MAX_MASKED_CHANNELS);
    // One mask bit per channel, capped at 18: six channels give 0x3F, and twenty give the low 18
    // bits.
    out.u32((1u << masked) - 1u);
    out.raw(format.sample_kind == SampleKind::Float ? FLOAT_SUBFORMAT : PCM_SUBFORMAT);
  }
  out.tag("data");
  out.u32(UNKNOWN_SIZE);
  return out.take();
}

std::optional<std::uint32_t> wav_byte_rate(std::span<const std::uint8_t> header) {
  // Twelve bytes of RIFF header and eight of fmt chunk header come first, then the format,
  // channels and sample rate.
  constexpr std::size_t BYTE_RATE_AT = 28;
  const auto tag_at = [&](std::size_t offset, std::string_view tag) {
    return std::equal(tag.begin(), tag.end(), header.begin() + static_cast<std::ptrdiff_t>(offset));
  };
  // The 44-byte minimum keeps the tag checks and the byte-rate bytes at offsets 28 to 31 in
  // bounds. The data tag is not checked.
  if (header.size() < WAV_HEADER_SHORT_SIZE || !tag_at(0, "RIFF") || !tag_at(8, "WAVE") || !tag_at(12, "fmt "))
    return std::nullopt;
  std::uint32_t rate = 0;
  for (std::size_t i = 0; i < 4; ++i) rate |= std::uint32_t{header[BYTE_RATE_AT + i]} << (8 * i);
  return rate;
}

}  // namespace tavik::audio
