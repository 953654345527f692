#include "platform/x11/gl_x11.h"

#include <gtest/gtest.h>

#include "app/rendering.h"

namespace sv::x11 {
namespace {

// The test display (Xvfb) renders OpenGL with Mesa on the CPU: the check must see that, since the
// program's choice of its rendering path rests on it.
TEST(OpenGlRenderer, TheTestDisplaysRendererIsASoftwareRasterizer) {
  const Result<std::string> renderer = openGlRenderer();
  ASSERT_TRUE(renderer.ok()) << renderer.error();
  EXPECT_TRUE(app::isSoftwareRasterizer(*renderer)) << *renderer;
}

}  // namespace
}  // namespace sv::x11
