/*
 * Checks how the program picks between software and OpenGL drawing. One test classifies renderer
 * names; the other feeds the chooser a setting and a callback that reports the renderer, then
 * compares both the chosen path and the log line that explains it.
 */
#include "app/rendering.h"

#include <gtest/gtest.h>

namespace sv::app {
namespace {

TEST(Rendering, SoftwareRasterizersAreKnownByTheirRendererNames) {
  // The name may stand anywhere in the text and in any case, as in "Mesa DRI swrast" and
  // "LLVMPIPE". The AMD entry mentions LLVM but is real hardware, so that word alone must not
  // count. An empty name is not taken for software.
  const struct {
    const char* renderer;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"Mesa DRI swrast", true},
      {"Google SwiftShader", true},
      {"LLVMPIPE (LLVM 11.0.1, 128 bits)", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isSoftwareRasterizer(c.renderer), c.software) << c.renderer;
}

TEST(Rendering, TheRendererChoosesUnlessTheVariableForcesAPath) {
  int asked = 0;
  // Builds a callback that gives a fixed answer and counts its calls. The answer is copied into
  // it, while the counter is shared by all three callbacks.
  auto renderer = [&asked](Result<std::string> answer) {
    return [&asked, answer] {
      ++asked;
      return answer;
    };
  };
  const auto llvmpipe = renderer(std::string("llvmpipe (LLVM 15.0.6, 256 bits)"));
  const auto intel = renderer(std::string("Mesa Intel(R) UHD Graphics 620"));
  const auto none = renderer(error("the display has no GLX"));

  RenderingChoice c = chooseRenderingPath(std::nullopt, llvmpipe);
  EXPECT_EQ(c.path, RenderingPath::Software);
  EXPECT_EQ(renderingLogLine(c),
            "Rendering: software scene graph (the OpenGL renderer \"llvmpipe (LLVM 15.0.6, 256 bits)\" is a "
            "software rasterizer)");

  c = chooseRenderingPath(std::string("auto"), intel);
  EXPECT_EQ(c.path, RenderingPath::OpenGL);
  EXPECT_EQ(renderingLogLine(c),
            "Rendering: OpenGL scene graph (the OpenGL renderer is \"Mesa Intel(R) UHD Graphics 620\")");

  // An empty setting counts as no setting, so the renderer is asked. Its failure selects software
  // drawing, and the error text becomes the reason in the log line.
  c = chooseRenderingPath(std::string(""), none);
  EXPECT_EQ(c.path, RenderingPath::Software);
  EXPECT_EQ(renderingLogLine(c), "Rendering: software scene graph (no OpenGL context: the display has no GLX)");

  // Forced: the renderer is not even asked.
  asked = 0;
  c = chooseRenderingPath(std::string("opengl"), llvmpipe);
  EXPECT_EQ(c.path, RenderingPath::OpenGL);
  EXPECT_EQ(renderingLogLine(c), "Rendering: OpenGL scene graph (set by SOTTOVOX_RENDERING)");
  // The capital letter shows that the setting is compared without regard to case.
  c = chooseRenderingPath(std::string("Software"), intel);
  EXPECT_EQ(c.path, RenderingPath::Software);
  EXPECT_EQ(asked, 0);

  // An unknown value is named in the line and the machine chooses.
  c = chooseRenderingPath(std::string("vulkan"), intel);
  EXPECT_EQ(c.path, RenderingPath::OpenGL);
  EXPECT_EQ(renderingLogLine(c),
            "Rendering: OpenGL scene graph (the OpenGL renderer is \"Mesa Intel(R) UHD Graphics 620\"; "
            "SOTTOVOX_RENDERING=\"vulkan\" is not one of software, opengl, auto and was ignored)");
  // The counter was reset before the forced choices, which added nothing, so this one call comes
  // from the unknown value.
  EXPECT_EQ(asked, 1);

  // Without a check (no such layer on this platform) the engine's own default stays.
  EXPECT_EQ(chooseRenderingPath(std::nullopt, nullptr).path, RenderingPath::OpenGL);
}

}  // namespace
}  // namespace sv::app
