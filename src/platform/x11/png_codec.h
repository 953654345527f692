#pragma once
// PNG, the image format of the X11 clipboard (image/png), to and from RGBA pixels. Written
// here because the platform layer links no image library: encoding stores the pixels in
// uncompressed deflate blocks (valid PNG, larger than needed, quick); decoding reads every
// non-interlaced PNG (all colour types and bit depths).

#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"
#include "platform/insertion.h"

namespace sv::x11 {

std::vector<uint8_t> encodePng(const platform::ClipboardImage& image);
Result<platform::ClipboardImage> decodePng(const std::vector<uint8_t>& png);
// Uncompressed Windows bitmaps (24 or 32 bits), which some programs offer as image/bmp.
Result<platform::ClipboardImage> decodeBmp(const std::vector<uint8_t>& bmp);

}  // namespace sv::x11
