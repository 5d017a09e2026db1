#include "capture/png_encoder.h"

#include <png.h>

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

struct ImageFree {
  void operator()(png_image* image) const { png_image_free(image); }
};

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
  // Row strides are ints for the encoder.
  if (std::size_t{image.width} * 4 > static_cast<std::size_t>(std::numeric_limits<png_int_32>::max())) {
    return make_error("the picture is too wide");
  }

  png_image description{};
  description.version = PNG_IMAGE_VERSION;
  description.width = image.width;
  description.height = image.height;
  description.format = PNG_FORMAT_RGBA;
  std::unique_ptr<png_image, ImageFree> cleanup(&description);

  // Room for the largest PNG this picture can give, so it is encoded once; pages never
  // written are never touched. The bound is a little over the raw size.
  if (*rgba_size(image) > std::numeric_limits<png_alloc_size_t>::max() / 2) {
    return make_error("the picture is too large to encode");
  }
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(description);
  auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(size);
  if (!png_image_write_to_memory(&description, buffer.get(), &size, 0, image.pixels.data(),
                                 static_cast<png_int_32>(image.width * 4), nullptr)) {
    return make_error(std::string("PNG encoding failed: ") + description.message);
  }
  return PngBytes{std::move(buffer), size};
}

}  // namespace tavik::capture
