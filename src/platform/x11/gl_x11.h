#pragma once
// The name of the OpenGL renderer that a GLX context on the display gets (GL_RENDERER), the
// basis of the choice of the rendering path at start.

#include <string>

#include "common/result.h"

namespace sv::x11 {

// Opens its own display connection; fails with why when no context can be made or made current.
Result<std::string> openGlRenderer();

}  // namespace sv::x11
