#include "capture/png_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace tavik::capture {
namespace {

// The fastest zlib level with the Sub filter: a busy screen encodes in a fraction of the
// time the default level takes, a little larger, and the page sends it on at once.
constexpr int kCompressionLevel = Z_BEST_SPEED;
constexpr std::uint8_t kSubFilter = 1;
// Bands of rows are deflated side by side, each as a run of deflate blocks that ends on
// a byte boundary, so their outputs joined are one zlib stream.
constexpr std::size_t kMaxBands = 8;
constexpr std::uint32_t kMinBandRows = 64;
// The largest side common decoders accept (libpng's default limit), and a chunk length
// well below PNG's 2^31.
constexpr std::uint32_t kMaxDimension = 1'000'000;
constexpr std::size_t kMaxChunkData = std::size_t{1} << 30;

// The image's byte count, or nothing when it does not fit in memory sizes.
std::optional<std::size_t> rgba_size(const platform::RgbaImage& image) {
  std::size_t size = 0;
  if (__builtin_mul_overflow(std::size_t{image.width}, std::size_t{image.height}, &size)) return std::nullopt;
  if (__builtin_mul_overflow(size, std::size_t{4}, &size)) return std::nullopt;
  return size;
}

struct DeflateStream {
  z_stream stream{};
  bool open = false;
  explicit DeflateStream(int level) {
    open = deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~DeflateStream() {
    if (open) deflateEnd(&stream);
  }
  DeflateStream(const DeflateStream&) = delete;
  DeflateStream& operator=(const DeflateStream&) = delete;
};

struct Band {
  std::unique_ptr<std::uint8_t[]> deflated;  // pages never written are never touched
  std::size_t size = 0;
  uLong adler = 0;  // of the band's filtered rows
  std::size_t raw_size = 0;
  std::span<const std::uint8_t> bytes() const { return {deflated.get(), size}; }
};

// One row with its filter byte: each byte minus the same channel of the pixel before.
void sub_filter(const std::uint8_t* pixels, std::size_t stride, std::uint8_t* row) {
  row[0] = kSubFilter;
  std::memcpy(row + 1, pixels, std::min<std::size_t>(stride, 4));
  for (std::size_t i = 4; i < stride; ++i) row[1 + i] = static_cast<std::uint8_t>(pixels[i] - pixels[i - 4]);
}

// Raw deflate data of rows [first, last): ends with the final block for the last band,
// with a sync flush (byte-aligned, not final) for the others.
std::optional<Band> deflate_band(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t first,
                                 std::uint32_t last, bool final_band) {
  const std::size_t stride = std::size_t{width} * 4;
  DeflateStream deflater(kCompressionLevel);
  if (!deflater.open) return std::nullopt;
  z_stream& z = deflater.stream;
  Band band;
  band.raw_size = (stride + 1) * (last - first);
  // deflateBound covers the final block; a sync flush adds at most an empty stored block.
  const uLong capacity = deflateBound(&z, band.raw_size) + 16;
  if (capacity > std::numeric_limits<uInt>::max()) return std::nullopt;
  band.deflated = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
  band.adler = adler32(0, nullptr, 0);
  std::vector<std::uint8_t> row(stride + 1);
  z.next_out = band.deflated.get();
  z.avail_out = static_cast<uInt>(capacity);
  for (std::uint32_t y = first; y < last; ++y) {
    sub_filter(pixels + y * stride, stride, row.data());
    band.adler = adler32(band.adler, row.data(), static_cast<uInt>(row.size()));
    z.next_in = row.data();
    z.avail_in = static_cast<uInt>(row.size());
    const bool end = y + 1 == last;
    const int flush = !end ? Z_NO_FLUSH : final_band ? Z_FINISH : Z_SYNC_FLUSH;
    const int status = deflate(&z, flush);
    if (z.avail_in != 0 || (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)) return std::nullopt;
    // A full buffer at the end could mean a flush left unfinished.
    if (end && (z.avail_out == 0 || (final_band && status != Z_STREAM_END))) return std::nullopt;
  }
  band.size = capacity - z.avail_out;
  return band;
}

// The zlib stream of the filtered picture, its bands deflated on threads of their own.
std::optional<std::vector<std::uint8_t>> zlib_stream(const platform::RgbaImage& image) {
  const std::size_t threads = std::max<std::size_t>(std::thread::hardware_concurrency(), 1);
  const std::size_t bands =
      std::clamp<std::size_t>(std::min<std::size_t>(threads, image.height / kMinBandRows), 1, kMaxBands);
  const auto rows_per_band = static_cast<std::uint32_t>((image.height + bands - 1) / bands);
  auto run = [&image, rows_per_band](std::uint32_t first) {
    const std::uint32_t last = std::min(image.height, first + rows_per_band);
    return deflate_band(image.pixels.data(), image.width, first, last, last == image.height);
  };
  std::vector<std::future<std::optional<Band>>> later;
  for (std::uint32_t first = rows_per_band; first < image.height; first += rows_per_band) {
    // Runs inline when no thread can be had.
    later.push_back(std::async(std::launch::async | std::launch::deferred, run, first));
  }
  std::vector<std::optional<Band>> done;
  done.push_back(run(0));
  for (auto& band : later) done.push_back(band.get());

  // Header: deflate with a 32 KiB window, fastest level; the check bits make it divisible by 31.
  std::vector<std::uint8_t> stream = {0x78, 0x01};
  uLong adler = adler32(0, nullptr, 0);
  for (const auto& band : done) {
    if (!band) return std::nullopt;
    stream.insert(stream.end(), band->bytes().begin(), band->bytes().end());
    adler = adler32_combine(adler, band->adler, static_cast<z_off_t>(band->raw_size));
  }
  for (int shift = 24; shift >= 0; shift -= 8) stream.push_back(static_cast<std::uint8_t>(adler >> shift));
  return stream;
}

class PngWriter {
 public:
  explicit PngWriter(std::size_t capacity) : png_{std::make_unique_for_overwrite<std::uint8_t[]>(capacity), 0} {}

  void bytes(std::span<const std::uint8_t> data) {
    if (data.empty()) return;  // an empty span may hold no address at all
    std::memcpy(png_.data.get() + png_.size, data.data(), data.size());
    png_.size += data.size();
  }
  void u32(std::uint32_t value) {
    const std::array<std::uint8_t, 4> big_endian = {static_cast<std::uint8_t>(value >> 24),
                                                    static_cast<std::uint8_t>(value >> 16),
                                                    static_cast<std::uint8_t>(value >> 8),
                                                    static_cast<std::uint8_t>(value)};
    bytes(big_endian);
  }
  void chunk(const char (&type)[5], std::span<const std::uint8_t> data) {
    u32(static_cast<std::uint32_t>(data.size()));
    const std::size_t crc_from = png_.size;
    bytes({reinterpret_cast<const std::uint8_t*>(type), 4});
    bytes(data);
    u32(static_cast<std::uint32_t>(crc32(0, png_.data.get() + crc_from, static_cast<uInt>(png_.size - crc_from))));
  }
  PngBytes take() { return std::move(png_); }

 private:
  PngBytes png_;
};

PngBytes write_png(const platform::RgbaImage& image, std::span<const std::uint8_t> zlib) {
  constexpr std::array<std::uint8_t, 8> kSignature = {137, 80, 78, 71, 13, 10, 26, 10};
  constexpr std::size_t kChunkOverhead = 12;
  const std::size_t idat_chunks = std::max<std::size_t>((zlib.size() + kMaxChunkData - 1) / kMaxChunkData, 1);
  PngWriter png(kSignature.size() + (kChunkOverhead + 13) + idat_chunks * kChunkOverhead + zlib.size() +
                kChunkOverhead);
  png.bytes(kSignature);
  std::array<std::uint8_t, 13> header{};
  for (int i = 0; i < 4; ++i) {
    header[i] = static_cast<std::uint8_t>(image.width >> (24 - 8 * i));
    header[4 + i] = static_cast<std::uint8_t>(image.height >> (24 - 8 * i));
  }
  header[8] = 8;  // bits per channel
  header[9] = 6;  // RGBA; compression, filter method and interlace stay 0
  png.chunk("IHDR", header);
  for (std::size_t at = 0; at < zlib.size(); at += kMaxChunkData) {
    png.chunk("IDAT", zlib.subspan(at, std::min(kMaxChunkData, zlib.size() - at)));
  }
  png.chunk("IEND", {});
  return png.take();
}

}  // namespace

Result<void> check_image_buffer(const platform::RgbaImage& image) {
  const auto size = rgba_size(image);
  if (!size) return make_error("the picture's size overflows");
  if (*size > image.pixels.size()) {
    return make_error("the picture holds " + std::to_string(image.pixels.size()) + " bytes, not " +
                      std::to_string(*size));
  }
  return {};
}

Result<PngBytes> encode_png(const platform::RgbaImage& image) {
  auto checked = check_image_buffer(image);
  if (!checked) return make_error(checked.error());
  if (image.width == 0 || image.height == 0) return make_error("an empty picture has no PNG form");
  if (image.width > kMaxDimension || image.height > kMaxDimension) {
    return make_error("the picture is too large for PNG");
  }
  auto zlib = zlib_stream(image);
  if (!zlib) return make_error("PNG encoding failed");
  return write_png(image, *zlib);
}

}  // namespace tavik::capture
