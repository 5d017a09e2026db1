#include "capture/png_encoder.h"

#include <png.h>

#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace tavik::capture {
namespace {

// The image's byte count, or nothing when it does not fit in memory sizes.
std::optional<std::size_t> rgba_size(const platform::RgbaImage& image) {
  std::size_t size = 0;
  if (__builtin_mul_overflow(std::size_t{image.width}, std::size_t{image.height}, &size)) return std::nullopt;
  if (__builtin_mul_overflow(size, std::size_t{4}, &size)) return std::nullopt;
  return size;
}

struct MemorySink {
  std::uint8_t* data;
  std::size_t capacity;
  std::size_t size;
  bool overflow;
};

void write_to_sink(png_structp png, png_bytep bytes, png_size_t length) {
  auto* sink = static_cast<MemorySink*>(png_get_io_ptr(png));
  if (sink->overflow || length > sink->capacity - sink->size) {
    sink->overflow = true;
    return;
  }
  std::memcpy(sink->data + sink->size, bytes, length);
  sink->size += length;
}

void flush_sink(png_structp) {}

[[noreturn]] void leave_on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignore_warning(png_structp, png_const_charp) {}

// libpng leaves by longjmp on an error, so nothing with a destructor lives in here.
bool write_png(const std::uint8_t* pixels, png_uint_32 width, png_uint_32 height, MemorySink* sink) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, leave_on_error, ignore_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, sink, write_to_sink, flush_sink);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // The default compression level, with the Sub filter on every row: screen content
  // compresses about as well as with the adaptive choice, in less than half the time,
  // and this runs on the main thread.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_write_info(png, info);
  const std::size_t stride = std::size_t{width} * 4;
  for (png_uint_32 y = 0; y < height; ++y) png_write_row(png, pixels + y * stride);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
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
  if (image.width > PNG_USER_WIDTH_MAX || image.height > PNG_USER_HEIGHT_MAX) {
    return make_error("the picture is too large for PNG");
  }

  // Room for the largest PNG this picture can give (a little over the raw size), so it
  // is encoded once into memory that is never copied; pages never written are never
  // touched.
  png_image bound{};
  bound.width = image.width;
  bound.height = image.height;
  bound.format = PNG_FORMAT_RGBA;
  if (*rgba_size(image) > std::numeric_limits<std::size_t>::max() / 2) {
    return make_error("the picture is too large to encode");
  }
  const std::size_t capacity = PNG_IMAGE_PNG_SIZE_MAX(bound);
  PngBytes png{std::make_unique_for_overwrite<std::uint8_t[]>(capacity), 0};

  MemorySink sink{png.data.get(), capacity, 0, false};
  if (!write_png(image.pixels.data(), image.width, image.height, &sink)) return make_error("PNG encoding failed");
  if (sink.overflow) return make_error("the PNG outgrew its buffer");
  png.size = sink.size;
  return png;
}

}  // namespace tavik::capture
