/*
 * Compresses a buffer into one Brotli stream with the fixed kAssetWindowBits window, after
 * checking that the quality lies in Brotli's range. The output is sized to the encoder's bound and
 * then shrunk to the bytes actually written.
 */
#include "brotli_compress.h"

#include <brotli/encode.h>

#include "common/tool_io.h"

namespace tavik::tools {

std::vector<std::uint8_t> brotli_compress(std::span<const std::uint8_t> data, int quality) {
  if (quality < BROTLI_MIN_QUALITY || quality > BROTLI_MAX_QUALITY)
    throw ToolError("Brotli quality must be between 0 and 11");
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(data.size()));
  if (out.empty()) out.resize(16);  // the bound is 0 only when it would overflow
  std::size_t size = out.size();
  // size is in and out: it carries the buffer's capacity in and the written length back.
  if (!BrotliEncoderCompress(quality, kAssetWindowBits, BROTLI_MODE_GENERIC, data.size(), data.data(), &size,
                             out.data()))
    throw ToolError("Brotli compression failed");
  out.resize(size);
  return out;
}

}  // namespace tavik::tools
