// The X11 clipboard between two programs' worth of connections: text and images both ways,
// large content in increments, clearing and taking over.
#include <gtest/gtest.h>

#include "platform/x11/clipboard_x11.h"

namespace sv::x11::test {
namespace {

// Two clipboard objects on one display play two programs: one writes or clears and the other reads
// back, so content has to cross between connections. SetUp opens a fresh pair for each test and
// skips it if either fails to open. Text must not read as an image, nor an image as text.
class X11ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    first = X11Clipboard::open();
    second = X11Clipboard::open();
    if (!first || !second) GTEST_SKIP() << "no X display";
  }
  std::unique_ptr<X11Clipboard> first, second;
};

TEST_F(X11ClipboardTest, TextReachesAnotherProgram) {
  // Empty text is still content: it reads back as a success with no bytes, while a cleared
  // clipboard answers an error.
  for (const std::string& text : {std::string("plain"), std::string("ä€😀\r\nzweite Zeile"), std::string(),
                                  std::string(1 << 20, 'x')}) {  // 1 MiB goes in increments
    ASSERT_TRUE(first->writeText(text).ok());
    Result<std::string> read = second->readText();
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(*read, text);
    EXPECT_FALSE(second->readImage().ok());
  }
}

TEST_F(X11ClipboardTest, LargeImageReachesAnotherProgram) {
  platform::ClipboardImage image{1920, 1080, {}};
  image.rgba.resize(size_t(1920) * 1080 * 4);
  // The shifted part raises the pattern by one every 4096 bytes (byte 0 is 0, byte 4096 is 1), so
  // neighbouring blocks that swap places show up.
  for (size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = uint8_t(i * 7 + (i >> 12));
  ASSERT_TRUE(first->writeImage(image).ok());
  Result<platform::ClipboardImage> read = second->readImage();
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->width, 1920u);
  EXPECT_EQ(read->height, 1080u);
  EXPECT_TRUE(read->rgba == image.rgba);
  Result<std::string> text = second->readText();
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error(), "the clipboard holds no text");
}

TEST_F(X11ClipboardTest, TakingOverAndClearing) {
  ASSERT_TRUE(first->writeText("from first").ok());
  ASSERT_TRUE(second->writeText("from second").ok());
  EXPECT_EQ(*first->readText(), "from second");
  // The content belongs to second by now; first must be able to clear it all the same.
  ASSERT_TRUE(first->clear().ok());
  Result<std::string> empty = second->readText();
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error(), "the clipboard is empty");
  EXPECT_FALSE(second->readImage().ok());
}

TEST_F(X11ClipboardTest, RefusesAnImageWithoutPixels) {
  EXPECT_FALSE(first->writeImage({0, 0, {}}).ok());
  // 2x2 pixels take 16 bytes of RGBA, so three bytes are refused.
  EXPECT_FALSE(first->writeImage({2, 2, {1, 2, 3}}).ok());
}

}  // namespace
}  // namespace sv::x11::test
