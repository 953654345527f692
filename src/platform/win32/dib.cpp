/*
 * Turns packed bitmap bytes into top-down RGBA pixels and back. decodeDib settles the header
 * first, then the channel masks and the offset where the pixels start, and compares the bytes left
 * with the bytes the rows need before it allocates the image; the pixel loop relies on that
 * comparison. encodeDibV5 writes a single layout, which decodeDib can read again. The small byte
 * helpers check no bounds, so their callers must.
 */
#include "platform/win32/dib.h"

#include <bit>
#include <cstring>

#include "platform/win32/win32_base.h"

namespace sv::win32 {

namespace {

// Larger images are refused rather than allocated: a broken header must not exhaust memory.
constexpr int64_t kMaxSide = 32768;
constexpr uint32_t kV5HeaderSize = 124;

// Builds the value low byte first whatever the host's byte order, and needs no alignment. The four
// bytes from `at` on must exist. Bytes 33 22 11 FF give 0xFF112233, so with red at 0x00FF0000 the
// blue byte comes first in memory.
uint32_t read32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

void write32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

void write16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}

// One channel of a pixel by its mask, scaled to 8 bits; `absent` when the mask is empty.
uint8_t channel(uint32_t pixel, uint32_t mask, uint8_t absent) {
  if (mask == 0) return absent;
  const int shift = std::countr_zero(mask);
  // The mask is taken as one unbroken run of bits. Mask 0x7C00 gives shift 10 and max 31; a value
  // of 16 becomes (16 * 255 + 15) / 31 = 132, rounded to nearest, and 31 becomes 255.
  const uint32_t max = mask >> shift;
  const uint32_t value = (pixel & mask) >> shift;
  return max == 0xFF ? uint8_t(value) : uint8_t((uint64_t(value) * 255 + max / 2) / max);
}

}  // namespace

Result<platform::ClipboardImage> decodeDib(const std::vector<uint8_t>& dib) {
  const std::string broken = "The image on the clipboard cannot be read: ";
  if (dib.size() < sizeof(BITMAPINFOHEADER)) return error(broken + "its header is cut short");
  BITMAPINFOHEADER h;
  std::memcpy(&h, dib.data(), sizeof h);
  if (h.biSize < sizeof h || h.biSize > dib.size()) return error(broken + "its header size is wrong");
  const int64_t width = h.biWidth;
  const bool topDown = h.biHeight < 0;
  // Widened before the sign is turned, since the lowest 32-bit value has no positive counterpart;
  // it becomes 2147483648 here and fails the size test.
  const int64_t height = topDown ? -int64_t(h.biHeight) : int64_t(h.biHeight);
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    return error(broken + "its size " + std::to_string(width) + " x " + std::to_string(height) + " is not usable");
  }
  if (h.biBitCount != 24 && h.biBitCount != 32) {
    return error(broken + std::to_string(h.biBitCount) + " bits per pixel are not supported");
  }

  size_t pixels = h.biSize;
  // These masks hold for BI_RGB at 24 and 32 bits. An alpha mask of 0 makes channel() answer 0xFF,
  // hence opaque.
  uint32_t red = 0x00FF0000, green = 0x0000FF00, blue = 0x000000FF, alpha = 0;
  if (h.biCompression == BI_BITFIELDS) {
    if (h.biBitCount != 32) return error(broken + "bit fields need 32 bits per pixel");
    // The masks follow a plain header; V4 and V5 headers carry them, the alpha mask too.
    const size_t at = h.biSize == sizeof h ? sizeof h : 40;
    if (h.biSize == sizeof h) pixels += 12;
    if (pixels > dib.size()) return error(broken + "its colour masks are cut short");
    red = read32(dib, at);
    green = read32(dib, at + 4);
    blue = read32(dib, at + 8);
    if (h.biSize >= 56) alpha = read32(dib, 52);
  } else if (h.biCompression != BI_RGB) {
    return error(broken + "compressed images are not supported");
  }
  pixels += size_t(h.biClrUsed) * 4;  // an optional palette, unused at these depths

  const int64_t bytesPerPixel = h.biBitCount / 8;
  // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, and (72 + 31) / 32 * 4 = 12
  // bytes, 9 of them used.
  const int64_t stride = (width * h.biBitCount + 31) / 32 * 4;
  // The offset is tested first, or the unsigned subtraction would wrap round to a huge size.
  if (pixels > dib.size() || int64_t(dib.size() - pixels) < stride * height) {
    return error(broken + "its pixels are cut short");
  }

  platform::ClipboardImage image;
  image.width = uint32_t(width);
  image.height = uint32_t(height);
  image.rgba.resize(size_t(width * height * 4));
  bool anyAlpha = false;
  for (int64_t y = 0; y < height; ++y) {
    // The output is top-down: in a bottom-up image of height 3, y = 0 reads stored row 2.
    const int64_t row = topDown ? y : height - 1 - y;
    const size_t rowStart = pixels + size_t(row * stride);
    for (int64_t x = 0; x < width; ++x) {
      const size_t at = rowStart + size_t(x * bytesPerPixel);
      const uint32_t pixel = bytesPerPixel == 4 ? read32(dib, at) : uint32_t(dib[at]) | uint32_t(dib[at + 1]) << 8 | uint32_t(dib[at + 2]) << 16;
      uint8_t* out = &image.rgba[size_t((y * width + x) * 4)];
      out[0] = channel(pixel, red, 0);
      out[1] = channel(pixel, green, 0);
      out[2] = channel(pixel, blue, 0);
      out[3] = channel(pixel, alpha, 0xFF);
      // Without an alpha mask this turns true at the first pixel, so the fill below runs only when
      // a mask exists and the alpha of the whole image is zero.
      anyAlpha = anyAlpha || out[3] != 0;
    }
  }
  // Programs that fill the alpha bits with zeros mean an opaque image, not an invisible one.
  if (!anyAlpha) {
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 0xFF;
  }
  return image;
}

Result<std::vector<uint8_t>> encodeDibV5(const platform::ClipboardImage& image) {
  const int64_t width = image.width, height = image.height;
  if (width == 0 || height == 0) return error("The image is empty");
  if (width > kMaxSide || height > kMaxSide) return error("The image is too large for the clipboard");
  if (image.rgba.size() != size_t(width * height * 4)) return error("The image's pixels do not match its size");

  // Zero-filled, so header fields not written below, such as the palette count, stay 0.
  std::vector<uint8_t> dib(kV5HeaderSize + size_t(width * height * 4), 0);
  write32(dib, 0, kV5HeaderSize);
  write32(dib, 4, uint32_t(width));
  write32(dib, 8, uint32_t(height));  // positive: rows from the bottom up
  write16(dib, 12, 1);                // planes
  write16(dib, 14, 32);               // bits per pixel
  write32(dib, 16, BI_BITFIELDS);
  write32(dib, 20, uint32_t(width * height * 4));
  write32(dib, 40, 0x00FF0000);  // red
  write32(dib, 44, 0x0000FF00);  // green
  write32(dib, 48, 0x000000FF);  // blue
  write32(dib, 52, 0xFF000000);  // alpha
  write32(dib, 56, 0x73524742);  // LCS_sRGB, the colour space "sRGB"
  write32(dib, 108, LCS_GM_IMAGES);
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t* in = &image.rgba[size_t(y * width * 4)];
    uint8_t* out = &dib[kV5HeaderSize + size_t((height - 1 - y) * width * 4)];
    for (int64_t x = 0; x < width; ++x, in += 4, out += 4) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      // Alpha is copied as it is. An image whose alpha is 0 throughout comes back opaque from
      // decodeDib.
      out[3] = in[3];
    }
  }
  return dib;
}

}  // namespace sv::win32
