// The clipboard's PNG codec: its own output round trips, files of another encoder decode to
// the right pixels, damaged files are refused.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/x11/png_codec.h"
#include "png_samples.h"

namespace sv::x11::test {
namespace {

using platform::ClipboardImage;

ClipboardImage pattern(uint32_t w, uint32_t h) {
  ClipboardImage img{w, h, {}};
  // Keeps the low byte, so neighbouring bytes and alpha values differ: the first pixel is {0, 37,
  // 74, 111}, and byte 8 is 296 ^ 1 = 297, stored as 41.
  for (uint32_t i = 0; i < w * h * 4; ++i) img.rgba.push_back(uint8_t((i * 37) ^ (i >> 3)));
  return img;
}

std::vector<uint8_t> pixel(const ClipboardImage& img, uint32_t x, uint32_t y) {
  // Widened before multiplying so the offset is computed in size_t. In an image 4 wide, pixel (1,
  // 2) starts at (2 * 4 + 1) * 4 = 36.
  const size_t at = (size_t(y) * img.width + x) * 4;
  return {img.rgba.begin() + at, img.rgba.begin() + at + 4};
}

TEST(PngCodec, RoundTripsSmallAndMultiBlockImages) {
  // 200x100 RGBA is over 65,535 bytes: more than one stored deflate block.
  for (ClipboardImage img : {pattern(1, 1), pattern(3, 2), pattern(200, 100)}) {
    Result<ClipboardImage> back = decodePng(encodePng(img));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, img);
  }
}

TEST(PngCodec, DecodesFiltersOfAnotherEncoder) {
  Result<ClipboardImage> img = decodePng(kRgbaFilters);
  ASSERT_TRUE(img.ok()) << img.error();
  ASSERT_EQ(img->width, 4u);
  ASSERT_EQ(img->height, 5u);
  for (uint32_t y = 0; y < 5; ++y) {
    for (uint32_t x = 0; x < 4; ++x) {
      // No channel wraps in this range: pixel (3, 4) is {120, 200, 140, 225}. The size is asserted
      // first because pixel() indexes by the decoded width.
      EXPECT_EQ(pixel(*img, x, y), (std::vector<uint8_t>{uint8_t(x * 40), uint8_t(y * 50), uint8_t((x + y) * 20),
                                                          uint8_t(255 - x * 10)}))
          << x << "," << y;
    }
  }
}

TEST(PngCodec, DecodesDynamicHuffmanCodes) {
  Result<ClipboardImage> img = decodePng(kRgbDynamic);
  ASSERT_TRUE(img.ok()) << img.error();
  ASSERT_EQ(img->width, 24u);
  for (uint32_t y = 0; y < 24; ++y) {
    for (uint32_t x = 0; x < 24; ++x) {
      // Here the products do wrap: at (23, 23) the channels are 184, 529 % 256 = 17 and 0. The
      // sample has no alpha, so 255 is expected.
      EXPECT_EQ(pixel(*img, x, y), (std::vector<uint8_t>{uint8_t((x * 7 + y) % 256), uint8_t((x * y) % 256),
                                                          uint8_t(((x ^ y) * 9) % 256), 255}))
          << x << "," << y;
    }
  }
}

TEST(PngCodec, DecodesPaletteAndSixteenBitGray) {
  Result<ClipboardImage> pal = decodePng(kPalette2Bit);
  ASSERT_TRUE(pal.ok()) << pal.error();
  // Six palette pixels expanded to RGBA; green carries alpha 128, so transparency has to survive
  // the palette lookup as well as colour.
  EXPECT_EQ(pal->rgba, (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255,  //
                                             9, 9, 9, 255, 0, 0, 255, 255, 0, 255, 0, 128}));
  Result<ClipboardImage> gray = decodePng(kGray16);
  ASSERT_TRUE(gray.ok()) << gray.error();
  // Each gray sample is repeated in R, G and B as one 8-bit value, with opaque alpha.
  EXPECT_EQ(gray->rgba, (std::vector<uint8_t>{0x12, 0x12, 0x12, 255, 0xab, 0xab, 0xab, 255}));
}

TEST(PngCodec, RefusesDamagedFiles) {
  std::vector<uint8_t> cut(kRgbDynamic.begin(), kRgbDynamic.begin() + kRgbDynamic.size() / 2);
  std::vector<uint8_t> garbled = kRgbDynamic;
  // XOR with a nonzero value changes each byte it touches while the length stays the same, so this
  // file has to be refused for its content. The sample must have at least 200 bytes.
  for (size_t i = 60; i < 200; ++i) garbled[i] ^= 0x5A;
  for (const std::vector<uint8_t>& bad : {std::vector<uint8_t>{}, std::vector<uint8_t>{1, 2, 3}, cut, garbled}) {
    EXPECT_FALSE(decodePng(bad).ok());
  }
}

// A 2x2 24-bit bitmap stored bottom up, each row padded to 8 bytes, with its header fields
// open for damage.
std::vector<uint8_t> bitmap(uint32_t offset = 54, int32_t height = 2) {
  // 14 bytes of file header and 40 of info header make 54, the default pixel offset.
  std::vector<uint8_t> b(54, 0);
  auto le32 = [&](size_t at, uint32_t v) {
    // Writes the low byte first whatever the host's byte order: 54 becomes 36 00 00 00 in hex.
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  le32(10, offset);
  le32(14, 40);
  le32(18, 2);
  le32(22, static_cast<uint32_t>(height));
  b[26] = 1, b[28] = 24;
  // Bottom row first (blue, white), then the top row (red, green); pixels are B, G, R.
  for (uint8_t v : {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0}) b.push_back(v);
  return b;
}

TEST(BmpCodec, ReadsBottomUpRowsAndRefusesDamagedHeaders) {
  Result<ClipboardImage> img = decodeBmp(bitmap());
  ASSERT_TRUE(img.ok()) << img.error();
  EXPECT_EQ(img->rgba, (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255,  //
                                             0, 0, 255, 255, 255, 255, 255, 255}));
  std::vector<uint8_t> cut = bitmap();
  // Removes only the last padding byte; even 69 of 70 bytes must be refused.
  cut.pop_back();
  std::vector<uint8_t> headerOnly = bitmap();
  headerOnly.resize(40);
  // The offsets point far past the end, 6 bytes too far (60 + 16 = 76 > 70) and into the header.
  // In 32 bits 0xFFFFFFF0 + 16 wraps to 0, and so does 0x40000000 rows * 8 bytes, so a wrapped sum
  // would look small enough. INT32_MIN has no positive counterpart in 32 bits.
  const std::vector<std::vector<uint8_t>> damaged = {
      cut, headerOnly, bitmap(0xFFFFFFF0u), bitmap(60), bitmap(4), bitmap(54, INT32_MIN), bitmap(54, 0x40000000)};
  for (size_t i = 0; i < damaged.size(); ++i) EXPECT_FALSE(decodeBmp(damaged[i]).ok()) << i;
}

}  // namespace
}  // namespace sv::x11::test
