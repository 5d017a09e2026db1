/*
 * Reads PNGs in two ways. read_png_info checks the signature and the first chunk type, then takes
 * width, height, bit depth and colour type straight from the IHDR bytes without libpng.
 * decode_png_rgba uses libpng's simplified API to convert the file to 8-bit RGBA. PngImage ties
 * the png_image to a scope, so png_image_free runs when decoding throws.
 */
#include "common/png_file.h"

#include <png.h>

#include <cstring>

#include "common/tool_io.h"

namespace tavik::tools {
namespace {

// Frees libpng's decoder state on every path out.
class PngImage {
 public:
  PngImage() {
    // The simplified API expects the struct zeroed, with its version set, before
    // png_image_begin_read_from_memory.
    std::memset(&image_, 0, sizeof image_);
    image_.version = PNG_IMAGE_VERSION;
  }
  ~PngImage() { png_image_free(&image_); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
  png_image* get() { return &image_; }

 private:
  png_image image_;
};

// Big-endian read: the bytes 00 00 01 00 give 256. The caller must make sure at + 3 is in range.
std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
         std::uint32_t{b[at + 3]};
}

}  // namespace

PngInfo read_png_info(const std::filesystem::path& path) {
  const auto bytes = read_bytes(path);
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // 33 bytes covers the 8-byte signature, the IHDR length and type (bytes 8–15), its 13 data bytes
  // (16–28) and the 4-byte CRC; width starts at byte 16, height at 20, bit depth is byte 24 and
  // colour type byte 25.
  if (bytes.size() < 33 || std::memcmp(bytes.data(), kSignature, 8) != 0 ||
      std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
    throw ToolError(path.string() + ": not a PNG file");
  return PngInfo{be32(bytes, 16), be32(bytes, 20), bytes[24], bytes[25]};
}

RgbaImage decode_png_rgba(const std::filesystem::path& path) {
  const auto bytes = read_bytes(path);
  PngImage image;
  if (!png_image_begin_read_from_memory(image.get(), bytes.data(), bytes.size()))
    throw ToolError(path.string() + ": " + image.get()->message);
  // Setting the format after begin_read makes finish_read convert to RGBA. PNG_IMAGE_SIZE depends
  // on the format, so it has to come after this line.
  image.get()->format = PNG_FORMAT_RGBA;
  RgbaImage out;
  out.width = image.get()->width;
  out.height = image.get()->height;
  out.pixels.resize(PNG_IMAGE_SIZE(*image.get()));
  // A row stride of 0 packs the rows at width × 4 bytes; with no background or colormap, the alpha
  // channel is kept.
  if (!png_image_finish_read(image.get(), nullptr, out.pixels.data(), 0, nullptr))
    throw ToolError(path.string() + ": " + image.get()->message);
  return out;
}

}  // namespace tavik::tools
