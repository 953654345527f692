#pragma once
// Device-independent bitmaps, the clipboard's image form, to and from RGBA pixels.

#include <cstdint>
#include <vector>

#include "common/result.h"
#include "platform/insertion.h"

namespace sv::win32 {

// A packed DIB (header, masks or colour table, pixels) as another program may have put it on
// the clipboard: BITMAPINFOHEADER, V4 or V5 headers; 24 or 32 bits per pixel, BI_RGB or
// BI_BITFIELDS; rows bottom-up or top-down. The bytes are checked against their sizes.
Result<platform::ClipboardImage> decodeDib(const std::vector<uint8_t>& dib);
// A CF_DIBV5 block: BITMAPV5HEADER, 32 bits per pixel with alpha, sRGB, rows bottom-up.
Result<std::vector<uint8_t>> encodeDibV5(const platform::ClipboardImage& image);

}  // namespace sv::win32
