#include "config/default_icon.h"

namespace sv::config {
namespace {

// The picture: a rounded dark square on a near-black ground, with a sound wave of seven
// round-capped bars shading from cyan on the left to magenta on the right. Drawn at compile
// time with 4 x 4 samples per pixel; coordinates are in eighths of a pixel.
constexpr int kUnits = 8;
constexpr int kSide = int(kDefaultIconSize) * kUnits;

struct Rgb {
  int r, g, b;
};

constexpr Rgb kGround{11, 11, 15};
constexpr Rgb kTile{32, 34, 46};
constexpr Rgb kCyan{0, 222, 255};
constexpr Rgb kMagenta{238, 40, 222};

constexpr int kTileInset = 2 * kUnits;
constexpr int kTileRadius = 7 * kUnits;

constexpr int kBars = 7;
constexpr int kBarHalfWidth = kUnits;  // bars 2 px wide
constexpr int kBarPitch = 28;          // 3.5 px from bar to bar
constexpr int kBarHalfHeights[kBars] = {3 * kUnits, 6 * kUnits, 9 * kUnits, 11 * kUnits,
                                        9 * kUnits, 6 * kUnits, 3 * kUnits};
constexpr int kWaveSpan = (kBars - 1) * kBarPitch + 2 * kBarHalfWidth;
constexpr int kWaveLeft = (kSide - kWaveSpan) / 2;
constexpr int kCentre = kSide / 2;

constexpr int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

constexpr bool inTile(int x, int y) {
  int lo = kTileInset + kTileRadius, hi = kSide - kTileInset - kTileRadius;
  int dx = x - clampInt(x, lo, hi), dy = y - clampInt(y, lo, hi);
  return dx * dx + dy * dy <= kTileRadius * kTileRadius;
}

constexpr bool inBar(int x, int y) {
  for (int i = 0; i < kBars; ++i) {
    int cx = kWaveLeft + kBarHalfWidth + i * kBarPitch;
    int reach = kBarHalfHeights[i] - kBarHalfWidth;  // the straight part, caps added below
    int dx = x - cx, dy = y - clampInt(y, kCentre - reach, kCentre + reach);
    if (dx * dx + dy * dy <= kBarHalfWidth * kBarHalfWidth) return true;
  }
  return false;
}

constexpr Rgb waveColour(int x) {
  int t = clampInt((x - kWaveLeft) * 255 / kWaveSpan, 0, 255);
  return {kCyan.r + (kMagenta.r - kCyan.r) * t / 255, kCyan.g + (kMagenta.g - kCyan.g) * t / 255,
          kCyan.b + (kMagenta.b - kCyan.b) * t / 255};
}

constexpr std::array<uint8_t, kDefaultIconSize * kDefaultIconSize * 4> drawIcon() {
  std::array<uint8_t, kDefaultIconSize * kDefaultIconSize * 4> px{};
  for (int py = 0; py < int(kDefaultIconSize); ++py) {
    for (int pxl = 0; pxl < int(kDefaultIconSize); ++pxl) {
      int r = 0, g = 0, b = 0;
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          int x = pxl * kUnits + sx * 2 + 1, y = py * kUnits + sy * 2 + 1;
          Rgb c = inBar(x, y) ? waveColour(x) : (inTile(x, y) ? kTile : kGround);
          r += c.r;
          g += c.g;
          b += c.b;
        }
      }
      size_t at = (size_t(py) * kDefaultIconSize + size_t(pxl)) * 4;
      px[at] = uint8_t((r + 8) / 16);
      px[at + 1] = uint8_t((g + 8) / 16);
      px[at + 2] = uint8_t((b + 8) / 16);
      px[at + 3] = 255;
    }
  }
  return px;
}

}  // namespace

constexpr std::array<uint8_t, kDefaultIconSize* kDefaultIconSize* 4> kDefaultWindowIconPixels = drawIcon();

Icon defaultWindowIcon() {
  return Icon{kDefaultIconSize, kDefaultIconSize, kDefaultWindowIconPixels.data(),
              kDefaultWindowIconPixels.size()};
}

}  // namespace sv::config
