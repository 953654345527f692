#pragma once
// Which way the windows' pages reach the screen. Qt's scene graph composites the web engine's
// frames either with OpenGL or with its software renderer. Where OpenGL itself is drawn by a
// software rasterizer (llvmpipe on a machine without a usable GPU), the OpenGL path costs several
// times the CPU of the software renderer for the same pictures: the program then takes the latter.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace sv::app {

// The environment variable that forces a path: "software" or "opengl"; "auto" or unset chooses.
inline constexpr const char* kRenderingVariable = "SOTTOVOX_RENDERING";

enum class RenderingPath { Software, OpenGL };

struct RenderingChoice {
  RenderingPath path = RenderingPath::OpenGL;
  // Why, for the start-up log line.
  std::string reason;
};

// Whether an OpenGL renderer name (GL_RENDERER) belongs to a rasterizer that runs on the CPU.
bool isSoftwareRasterizer(std::string_view renderer);

// `forced` is the variable's value; `openGlRenderer` (asked only when the choice is not forced)
// answers the renderer's name or why no OpenGL context could be made.
RenderingChoice chooseRenderingPath(const std::optional<std::string>& forced,
                                    const std::function<Result<std::string>()>& openGlRenderer);

// The one line the program writes about its choice at start.
std::string renderingLogLine(const RenderingChoice& choice);

}  // namespace sv::app
