/*
 * Decompresses a whole Brotli stream in one call. Input is copied in 4096-byte chunks into a local
 * buffer, and output is drained through a second 4096-byte buffer into a growing vector. The loop
 * returns only on success, on a decoder error, or when all input is used up while the decoder
 * still wants more. The decoder state is held by a unique_ptr, so every return path destroys it.
 */
#include "context/brotli_decoder.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>

namespace tavik::context {
namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};
using DecoderPtr = std::unique_ptr<BrotliDecoderState, DecoderDeleter>;

constexpr std::size_t kChunk = 4096;

}  // namespace

std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> compressed) {
  DecoderPtr decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;

  std::vector<std::uint8_t> out;
  // Only a starting guess; decompressed data is usually larger and the vector grows as needed.
  out.reserve(compressed.size());
  std::array<std::uint8_t, kChunk> in_buf{};
  std::array<std::uint8_t, kChunk> out_buf{};
  std::size_t consumed = 0;
  std::size_t avail_in = 0;
  const std::uint8_t* next_in = in_buf.data();

  for (;;) {
    // Refills only once the decoder has taken the whole previous chunk, and resets next_in because
    // the decoder advances it.
    if (avail_in == 0 && consumed < compressed.size()) {
      avail_in = std::min(kChunk, compressed.size() - consumed);
      std::copy_n(compressed.begin() + static_cast<std::ptrdiff_t>(consumed), avail_in, in_buf.begin());
      consumed += avail_in;
      next_in = in_buf.data();
    }
    std::size_t avail_out = out_buf.size();
    std::uint8_t* next_out = out_buf.data();
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    // Keeps whatever the decoder wrote this round before the result is checked; on failure the
    // vector is dropped.
    out.insert(out.end(), out_buf.data(), next_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Trailing bytes after the stream's end mean the record is not one clean stream.
        if (avail_in != 0 || consumed != compressed.size()) return std::nullopt;
        return out;
      // The output buffer was full; the next round empties it and resumes with the same input.
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        if (consumed == compressed.size()) return std::nullopt;  // truncated
        break;
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
  }
}

}  // namespace tavik::context
