// Clipboard images as device-independent bitmaps, as other programs put them on the clipboard.
#include <gtest/gtest.h>

#include "platform/win32/dib.h"
#include "platform/win32/win32_base.h"

namespace sv::win32::test {
namespace {

// Appends the value low byte first, the order the bitmap fields use, whatever the host's own
// order: 0x00030201 becomes the bytes 1, 2, 3, 0.
void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// A plain 40-byte header.
std::vector<uint8_t> header(int32_t width, int32_t height, uint16_t bits, uint32_t compression) {
  std::vector<uint8_t> b;
  put32(b, 40);
  // The cast keeps the two's complement bits, so a negative height goes into the block intact: -2
  // is stored as 0xFFFFFFFE.
  put32(b, uint32_t(width));
  put32(b, uint32_t(height));
  b.push_back(1), b.push_back(0);  // planes
  b.push_back(uint8_t(bits)), b.push_back(0);
  put32(b, compression);
  // Twenty bytes are written so far; five zero fields complete the 40 announced in the first
  // field.
  for (int i = 0; i < 5; ++i) put32(b, 0);
  return b;
}

TEST(Win32Dib, BottomUpRgbRowsArePaddedAndOpaque) {
  std::vector<uint8_t> dib = header(2, 2, 24, BI_RGB);
  // Bottom row first, each row padded to 4 bytes: blue, green, red per pixel.
  for (uint8_t v : {0, 0, 255, 0, 255, 0, 0, 0}) dib.push_back(v);       // red, green
  for (uint8_t v : {255, 0, 0, 10, 20, 30, 0, 0}) dib.push_back(v);      // blue, (30, 20, 10)
  Result<platform::ClipboardImage> image = decodeDib(dib);
  ASSERT_TRUE(image.ok()) << image.error();
  EXPECT_EQ(image->width, 2u);
  EXPECT_EQ(image->height, 2u);
  // Rows come out top first, so the row pushed last leads. Blue-green-red turns into
  // red-green-blue with alpha 255, and the two padding bytes per row are gone.
  EXPECT_EQ(image->rgba, (std::vector<uint8_t>{0, 0, 255, 255, 30, 20, 10, 255, 255, 0, 0, 255, 0, 255, 0, 255}));
}

TEST(Win32Dib, TopDownBitFieldsAfterAPlainHeader) {
  std::vector<uint8_t> dib = header(1, -2, 32, BI_BITFIELDS);
  // The masks follow the 40 header bytes and precede the pixels. Red and blue are swapped against
  // the usual order, so a decoder ignoring the masks would give 3, 2, 1 for the first pixel.
  put32(dib, 0x000000FF), put32(dib, 0x0000FF00), put32(dib, 0x00FF0000);  // red in the low byte
  put32(dib, 0x00030201), put32(dib, 0x00060504);
  Result<platform::ClipboardImage> image = decodeDib(dib);
  ASSERT_TRUE(image.ok()) << image.error();
  EXPECT_EQ(image->rgba, (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
}

TEST(Win32Dib, RoundTripKeepsAlpha) {
  platform::ClipboardImage image{2, 3, {}};
  // The alpha bytes become 30, 70, 110, 150, 190 and 230, so alpha that was dropped or forced to
  // 255 would show.
  for (int i = 0; i < 24; ++i) image.rgba.push_back(uint8_t(i * 10));
  Result<std::vector<uint8_t>> dib = encodeDibV5(image);
  ASSERT_TRUE(dib.ok()) << dib.error();
  // A 124-byte version 5 header, then 2 * 3 pixels of 4 bytes.
  EXPECT_EQ(dib->size(), 124u + 24u);
  EXPECT_EQ(*decodeDib(*dib), image);
}

TEST(Win32Dib, BrokenBlocksAreRefused) {
  std::vector<uint8_t> cut = header(4, 4, 32, BI_RGB);
  cut.resize(cut.size() + 20);  // 64 bytes of pixels needed
  EXPECT_EQ(decodeDib(cut).error(), "The image on the clipboard cannot be read: its pixels are cut short");
  EXPECT_FALSE(decodeDib(header(4, 4, 8, BI_RGB)).ok());
  EXPECT_FALSE(decodeDib(header(0, 4, 32, BI_RGB)).ok());
  EXPECT_FALSE(decodeDib(std::vector<uint8_t>(12, 0)).ok());
  // A 2 x 2 image needs 16 bytes; one is missing.
  EXPECT_EQ(encodeDibV5(platform::ClipboardImage{2, 2, std::vector<uint8_t>(15)}).error(),
            "The image's pixels do not match its size");
}

}  // namespace
}  // namespace sv::win32::test
