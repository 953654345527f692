/*
 * Chooses between software and OpenGL rendering and keeps the reason for the log. A forced setting
 * is decided first; otherwise the reported renderer name settles it.
 */
#include "app/rendering.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace sv::app {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // tolower is undefined for negative values, hence the unsigned char parameter.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

}  // namespace

bool isSoftwareRasterizer(std::string_view renderer) {
  // Mesa's CPU drivers and the generic names that software GL implementations report.
  static constexpr std::array<std::string_view, 5> kMarks = {"llvmpipe", "softpipe", "swrast",
                                                             "software rasterizer", "swiftshader"};
  const std::string name = lower(renderer);
  // Looks for a mark anywhere in the name, ignoring case, so "Mesa llvmpipe" matches.
  return std::any_of(kMarks.begin(), kMarks.end(),
                     [&](std::string_view mark) { return name.find(mark) != std::string::npos; });
}

RenderingChoice chooseRenderingPath(const std::optional<std::string>& forced,
                                    const std::function<Result<std::string>()>& openGlRenderer) {
  std::string ignored;
  // A forced path returns before the OpenGL check is called. Unset, empty and "auto" all fall
  // through to it, as does an unknown value, which is also mentioned in the reason.
  if (forced && !forced->empty()) {
    const std::string value = lower(*forced);
    const std::string by = std::string("set by ") + kRenderingVariable;
    if (value == "software") return {RenderingPath::Software, by};
    if (value == "opengl") return {RenderingPath::OpenGL, by};
    if (value != "auto")
      ignored = std::string("; ") + kRenderingVariable + "=\"" + *forced +
                "\" is not one of software, opengl, auto and was ignored";
  }
  // Having no check to call selects OpenGL, whereas a check that ran and failed selects software.
  if (!openGlRenderer) return {RenderingPath::OpenGL, "no OpenGL check available" + ignored};
  const Result<std::string> renderer = openGlRenderer();
  if (!renderer) return {RenderingPath::Software, "no OpenGL context: " + renderer.error() + ignored};
  if (isSoftwareRasterizer(*renderer))
    return {RenderingPath::Software,
            "the OpenGL renderer \"" + *renderer + "\" is a software rasterizer" + ignored};
  return {RenderingPath::OpenGL, "the OpenGL renderer is \"" + *renderer + "\"" + ignored};
}

std::string renderingLogLine(const RenderingChoice& choice) {
  const char* path =
      choice.path == RenderingPath::Software ? "software scene graph" : "OpenGL scene graph";
  return std::string("Rendering: ") + path + " (" + choice.reason + ")";
}

}  // namespace sv::app
