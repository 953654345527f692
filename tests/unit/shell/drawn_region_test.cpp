// What a transparent window shows of itself without a compositor: the half-opaque pixels of its
// frame, as y-x banded rectangles.
#include "shell/qt/drawn_region.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace sv::shell::qt {

std::ostream& operator<<(std::ostream& os, const PixelRect& r) {
  return os << "{" << r.x << "," << r.y << " " << r.width << "x" << r.height << "}";
}

namespace {

// A frame drawn from rows of text: '.' nothing, 'g' a faint glow (alpha 127), '#' drawn (alpha
// 128, with colour), 'x' opaque white; each pixel 4 bytes with its alpha at `alphaByte`.
struct Frame {
  std::vector<uint8_t> bytes;
  FrameView view;

  Frame(const std::vector<std::string>& rows, int alphaByte = 3, size_t padding = 0) {
    const int width = int(rows.front().size());
    const size_t stride = size_t(width) * 4 + padding;
    bytes.assign(stride * rows.size(), 0xEE);  // padding bytes that must not count
    for (size_t y = 0; y < rows.size(); ++y) {
      for (int x = 0; x < width; ++x) {
        uint8_t* p = &bytes[y * stride + size_t(x) * 4];
        const char c = rows[y][size_t(x)];
        const uint8_t alpha = c == '.' ? 0 : c == 'g' ? 127 : c == '#' ? 128 : 255;
        const uint8_t colour = c == '.' ? 0 : 40;
        for (int b = 0; b < 4; ++b) p[b] = b == alphaByte ? alpha : colour;
      }
    }
    view = {bytes.data(), width, int(rows.size()), stride, alphaByte};
  }
};

TEST(DrawnRegion, NothingDrawnGivesNoRectangle) {
  EXPECT_EQ(drawnRectangles(Frame({"........", "........"}).view), std::vector<PixelRect>{});
  EXPECT_EQ(drawnRectangles(FrameView{}), std::vector<PixelRect>{});
}

TEST(DrawnRegion, ABoxIsOneRectangleAndItsFaintGlowIsLeftOut) {
  const Frame frame({
      "..........",
      ".gggggggg.",
      ".g#xxxxxg.",
      ".g#xxxxxg.",
      ".gggggggg.",
      "..........",
  });
  EXPECT_EQ(drawnRectangles(frame.view), (std::vector<PixelRect>{{2, 2, 6, 2}}));
}

TEST(DrawnRegion, RowsWithOtherRunsStartNewBands) {
  // A box with rounded corners and a hole, beside a second box.
  const Frame frame({
      "..xx....x.",
      ".xxxx...x.",
      ".x..x...x.",
      ".xxxx.....",
  });
  EXPECT_EQ(drawnRectangles(frame.view), (std::vector<PixelRect>{
                                             {2, 0, 2, 1},
                                             {8, 0, 1, 1},
                                             {1, 1, 4, 1},
                                             {8, 1, 1, 1},
                                             {1, 2, 1, 1},
                                             {4, 2, 1, 1},
                                             {8, 2, 1, 1},
                                             {1, 3, 4, 1},
                                         }));
}

TEST(DrawnRegion, RunsReachTheEdgesAndTheZeroSkipKeepsOddWidths) {
  // Widths that are no multiple of four, runs at the first and the last pixel, a drawn pixel
  // right after a zero block of four.
  const Frame frame({
      "x....x.x.x.#x",
      "x....x.x.x.#x",
      "xxxxxxxxxxxxx",
  });
  EXPECT_EQ(drawnRectangles(frame.view), (std::vector<PixelRect>{
                                             {0, 0, 1, 2},
                                             {5, 0, 1, 2},
                                             {7, 0, 1, 2},
                                             {9, 0, 1, 2},
                                             {11, 0, 2, 2},
                                             {0, 2, 13, 1},
                                         }));
}

TEST(DrawnRegion, ReadsTheAlphaWhereTheFormatKeepsItAndSkipsRowPadding) {
  const std::vector<std::string> rows = {"..##..", ".####.", "..##.."};
  const std::vector<PixelRect> expected = {{2, 0, 2, 1}, {1, 1, 4, 1}, {2, 2, 2, 1}};
  EXPECT_EQ(drawnRectangles(Frame(rows, 3).view), expected);
  EXPECT_EQ(drawnRectangles(Frame(rows, 0, 8).view), expected);
}

}  // namespace
}  // namespace sv::shell::qt
