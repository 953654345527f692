#pragma once
// The part of a rendered frame that its page actually draws, as rectangles: what a transparent
// window shows of itself where no compositor blends it with what lies behind. Plain C++, so that
// the rule is tested without a display.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace sv::shell::qt {

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A pixel counts as drawn when it is at least half opaque: a compositor-less screen cannot blend,
// so a pixel is either the page's (over black) or the window's behind it, and half coverage is
// where an antialiased edge or a faint glow tips from one to the other.
inline constexpr uint8_t kDrawnAlpha = 128;

// One frame of 4-byte pixels; `alphaByte` is the alpha's byte within a pixel.
struct FrameView {
  const uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  size_t stride = 0;
  int alphaByte = 3;
};

// The drawn pixels of a frame as rectangles in y-x bands: sorted by top and then left, every
// rectangle of a band as high as the band, bands apart. Rows with the same runs share one band,
// so a box gives few rectangles.
inline std::vector<PixelRect> drawnRectangles(const FrameView& frame) {
  struct Run {
    int x = 0, width = 0;
    bool operator==(const Run&) const = default;
  };
  // Most of a transparent window is nothing at all: all-zero pixels, skipped four at a time.
  auto fourZero = [](const uint8_t* p) {
    uint64_t a = 0, b = 0;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + 8, 8);
    return (a | b) == 0;
  };
  std::vector<PixelRect> out;
  std::vector<Run> band, row;
  int bandTop = 0;
  auto closeBand = [&](int end) {
    for (const Run& run : band) out.push_back({run.x, bandTop, run.width, end - bandTop});
  };
  for (int y = 0; y < frame.height; ++y) {
    row.clear();
    const uint8_t* line = frame.pixels + size_t(y) * frame.stride;
    const uint8_t* alpha = line + frame.alphaByte;
    for (int x = 0; x < frame.width;) {
      if (x + 4 <= frame.width && fourZero(line + size_t(x) * 4)) {
        x += 4;
      } else if (alpha[size_t(x) * 4] < kDrawnAlpha) {
        ++x;
      } else {
        const int start = x;
        while (x < frame.width && alpha[size_t(x) * 4] >= kDrawnAlpha) ++x;
        row.push_back({start, x - start});
      }
    }
    if (y > 0 && row == band) continue;
    closeBand(y);
    band.swap(row);
    bandTop = y;
  }
  closeBand(frame.height);
  return out;
}

}  // namespace sv::shell::qt
