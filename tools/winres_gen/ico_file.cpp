/*
 * Builds .ico bytes that store PNG files unchanged. Each PNG's IHDR is checked and its raw bytes
 * are read. Then come the 6-byte header, one 16-byte directory entry per image, and the PNG data
 * in input order. All multi-byte fields are little-endian.
 */
#include "ico_file.h"

#include "common/png_file.h"
#include "common/tool_io.h"

namespace tavik::tools {
namespace {

// Low byte first: put16(out, 0x0120) appends 0x20 and then 0x01.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

constexpr int kPngColorTypeRgba = 6;

}  // namespace

std::vector<std::uint8_t> build_png_ico(const std::vector<std::filesystem::path>& pngs) {
  std::vector<std::vector<std::uint8_t>> images;
  std::vector<std::uint32_t> sizes;
  for (const auto& path : pngs) {
    const PngInfo info = read_png_info(path);
    // The directory keeps the size in one byte, so widths of 0 or above 256 are rejected.
    if (info.width != info.height || info.width == 0 || info.width > 256)
      throw ToolError(path.string() + ": icon images must be square and at most 256 px");
    if (info.bit_depth != 8 || info.color_type != kPngColorTypeRgba)
      throw ToolError(path.string() + ": icon images must be 8-bit RGBA PNGs");
    images.push_back(read_bytes(path));
    sizes.push_back(info.width);
  }

  std::vector<std::uint8_t> out;
  put16(out, 0);  // reserved
  put16(out, 1);  // icon
  put16(out, static_cast<std::uint32_t>(images.size()));
  // The first image's data starts right after the header and the directory; six images give 6 + 16
  // × 6 = 102, and each later offset adds the size of the image before it.
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    // 256 cannot fit in a byte and is stored as 0; 32 is stored as 32.
    const auto dimension = static_cast<std::uint8_t>(sizes[i] == 256 ? 0 : sizes[i]);  // 0 means 256
    out.push_back(dimension);
    out.push_back(dimension);
    out.push_back(0);  // no palette
    out.push_back(0);  // reserved
    put16(out, 1);     // planes
    put16(out, 32);    // bits per pixel
    // The size and offset refer to the raw PNG bytes as read from the file.
    put32(out, static_cast<std::uint32_t>(images[i].size()));
    put32(out, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
  return out;
}

}  // namespace tavik::tools
