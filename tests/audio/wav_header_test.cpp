#include "audio/wav_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavik::audio {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes tag(const char* text) { return Bytes(text, text + 4); }

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

const Bytes ALL_ONES = {0xFF, 0xFF, 0xFF, 0xFF};
const Bytes GUID_TAIL = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

struct GoldenCase {
  const char* label;
  WavFormat format;
  Bytes expected;
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.label; }

class GoldenHeader : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenHeader, MatchesByteForByte) {
  const GoldenCase& c = GetParam();
  auto header = streaming_wav_header(c.format);
  ASSERT_TRUE(header.ok()) << header.error();
  EXPECT_EQ(*header, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    StreamingWav, GoldenHeader,
    ::testing::Values(
        GoldenCase{"float_48k_stereo",
                   {2, 48000, 32, SampleKind::Float},
                   concat({tag("RIFF"), ALL_ONES, tag("WAVE"), tag("fmt "), {40, 0, 0, 0}, {0xFE, 0xFF}, {2, 0},
                           {0x80, 0xBB, 0, 0}, {0x00, 0xDC, 0x05, 0x00}, {8, 0}, {32, 0}, {22, 0}, {32, 0},
                           {3, 0, 0, 0}, {0x03, 0x00, 0x00, 0x00}, GUID_TAIL, tag("data"), ALL_ONES})},
        GoldenCase{"s16_16k_mono",
                   {1, 16000, 16, SampleKind::Integer},
                   concat({tag("RIFF"), ALL_ONES, tag("WAVE"), tag("fmt "), {16, 0, 0, 0}, {1, 0}, {1, 0},
                           {0x80, 0x3E, 0, 0}, {0x00, 0x7D, 0x00, 0x00}, {2, 0}, {16, 0}, tag("data"),
                           ALL_ONES})},
        GoldenCase{"s16_48k_six_channels",
                   {6, 48000, 16, SampleKind::Integer},
                   concat({tag("RIFF"), ALL_ONES, tag("WAVE"), tag("fmt "), {40, 0, 0, 0}, {0xFE, 0xFF}, {6, 0},
                           {0x80, 0xBB, 0, 0}, {0x00, 0xCA, 0x08, 0x00}, {12, 0}, {16, 0}, {22, 0}, {16, 0},
                           {0x3F, 0, 0, 0}, {0x01, 0x00, 0x00, 0x00}, GUID_TAIL, tag("data"), ALL_ONES})}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(StreamingWavHeader, FormSizesFollowChannelsAndBits) {
  EXPECT_EQ(streaming_wav_header({2, 44100, 16, SampleKind::Integer})->size(), WAV_HEADER_SHORT_SIZE);
  EXPECT_EQ(streaming_wav_header({1, 8000, 8, SampleKind::Integer})->size(), WAV_HEADER_SHORT_SIZE);
  EXPECT_EQ(streaming_wav_header({3, 44100, 16, SampleKind::Integer})->size(), WAV_HEADER_EXTENSIBLE_SIZE);
  EXPECT_EQ(streaming_wav_header({1, 16000, 32, SampleKind::Float})->size(), WAV_HEADER_EXTENSIBLE_SIZE);
  // The channel mask names at most 18 speaker positions.
  auto wide = streaming_wav_header({24, 48000, 16, SampleKind::Integer});
  ASSERT_TRUE(wide.ok());
  EXPECT_EQ((Bytes{(*wide)[40], (*wide)[41], (*wide)[42], (*wide)[43]}), (Bytes{0xFF, 0xFF, 0x03, 0x00}));
}

TEST(StreamingWavHeader, ItsByteRateReadsBackFromEitherForm) {
  EXPECT_EQ(wav_byte_rate(*streaming_wav_header({2, 48000, 32, SampleKind::Float})), 384000u);
  EXPECT_EQ(wav_byte_rate(*streaming_wav_header({1, 16000, 16, SampleKind::Integer})), 32000u);
  platform::Bytes not_wav = *streaming_wav_header({1, 16000, 16, SampleKind::Integer});
  not_wav[8] = 'X';
  EXPECT_EQ(wav_byte_rate(not_wav), std::nullopt);
  EXPECT_EQ(wav_byte_rate(std::span(not_wav).first(40)), std::nullopt);
}

TEST(StreamingWavHeader, RejectsFormatsItCannotDescribe) {
  const WavFormat rejected[] = {
      {2, 48000, 64, SampleKind::Integer},  // 64-bit integers
      {2, 48000, 64, SampleKind::Float},    // 64-bit float
      {2, 48000, 16, SampleKind::Float},    // float needs 32 bits
      {1, 48000, 12, SampleKind::Integer},  // not a byte multiple
      {0, 48000, 16, SampleKind::Integer},  // no channels
  };
  for (const WavFormat& format : rejected) {
    auto header = streaming_wav_header(format);
    EXPECT_FALSE(header.ok()) << format.channels << " channels, " << format.bits_per_sample << " bits";
    if (!header.ok()) {
      EXPECT_FALSE(header.error().empty());
    }
  }
}

TEST(StreamingWavHeader, DeclaresBitsFromTheSampleFormatTable) {
  using platform::SampleFormat;
  EXPECT_EQ(bits_per_sample(SampleFormat::I24), 32);  // held in four bytes
  EXPECT_EQ(bits_per_sample(SampleFormat::U16), 16);
  EXPECT_EQ(bits_per_sample(SampleFormat::U8), 8);
  EXPECT_EQ(bits_per_sample(SampleFormat::F64), 64);
  const WavFormat f32 = wav_format_for({2, 48000, std::nullopt, SampleFormat::F32});
  EXPECT_EQ(f32.bits_per_sample, 32);
  EXPECT_EQ(f32.sample_kind, SampleKind::Float);
  EXPECT_EQ(wav_format_for({1, 16000, std::nullopt, SampleFormat::I16}).sample_kind, SampleKind::Integer);
}

}  // namespace
}  // namespace tavik::audio
