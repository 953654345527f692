#pragma once
// PNG, the image format of the X11 clipboard (image/png), to and from RGBA pixels, through
// libpng: clipboard content comes from any program, so it is read by the library made for it.
// Decoding reads every PNG (all colour types, bit depths and interlacing) into 8-bit RGBA.

#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"
#include "platform/insertion.h"

namespace sv::x11 {

// Empty when the image's pixels do not match its size or libpng fails.
std::vector<uint8_t> encodePng(const platform::ClipboardImage& image);
Result<platform::ClipboardImage> decodePng(const std::vector<uint8_t>& png);
// Uncompressed Windows bitmaps (24 or 32 bits), which some programs offer as image/bmp.
Result<platform::ClipboardImage> decodeBmp(const std::vector<uint8_t>& bmp);

}  // namespace sv::x11
