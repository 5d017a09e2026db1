#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>

#include "capture/commands.h"
#include "platform/linux/screen/x11_screen_capturer.h"
#include "png_decode.h"
#include "root_painter.h"
#include "util/base64.h"

namespace tavik::capture {
namespace {

TEST(X11Screenshot, CapturesTheWholeVirtualScreenWithItsColour) {
  if (!std::getenv("TAVIK_TEST_ENV")) GTEST_SKIP() << "runs under scripts/with-test-env.sh";
  const testing::RootPainter painter(0x3366cc);
  ASSERT_TRUE(painter.painted());

  auto capturer = platform::make_screen_capturer();
  auto screens = capturer->screens();
  ASSERT_TRUE(screens.ok()) << screens.error();
  ASSERT_FALSE(screens->empty());

  std::ostringstream out;
  auto answer = screenshot_all(*capturer, out);
  ASSERT_TRUE(answer.ok()) << answer.error();
  auto png = base64_decode((*answer)["data"].get<std::string>());
  ASSERT_TRUE(png);
  auto image = testing::decode_png(*png);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 1920u);
  EXPECT_EQ(image->height, 1080u);
  for (std::size_t pixel : {std::size_t{0}, std::size_t{1920 * 540 + 960}, std::size_t{1920 * 1080 - 1}}) {
    const std::uint8_t* p = &image->pixels[pixel * 4];
    EXPECT_EQ(p[0], 0x33);
    EXPECT_EQ(p[1], 0x66);
    EXPECT_EQ(p[2], 0xcc);
    EXPECT_EQ(p[3], 0xff);
  }
}

TEST(X11Screenshot, NoDisplayIsACaptureFailure) {
  auto capturer = platform::x11::make_x11_screen_capturer(":9999");
  std::ostringstream out;
  auto answer = screenshot_all(*capturer, out);
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "Failed to capture screen!");
}

}  // namespace
}  // namespace tavik::capture
