/*
 * Learns the renderer's name from a throwaway context on a 1x1 pbuffer, so no window is needed.
 * Once a configuration is found, failures are only judged after the surface and context are
 * destroyed, and an X error caught by the trap is reported ahead of the plainer reasons.
 */
#include "platform/x11/gl_x11.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include "platform/x11/x11_base.h"

namespace sv::x11 {

Result<std::string> openGlRenderer() {
  auto display = Display::open();
  if (!display) return error("the display cannot be opened");
  ::Display* dpy = display->get();
  int errorBase = 0, eventBase = 0;
  if (!glXQueryExtension(dpy, &errorBase, &eventBase)) return error("the display has no GLX");

  ErrorTrap trap(dpy);
  const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, None};
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(dpy, DefaultScreen(dpy), attributes, &count);
  if (!configs || count == 0) {
    if (configs) XFree(configs);
    return error("no GLX frame-buffer configuration");
  }
  const GLXFBConfig config = configs[0];
  // Frees only the array; the handle copied out of it stays usable.
  XFree(configs);

  GLXContext context = glXCreateNewContext(dpy, config, GLX_RGBA_TYPE, nullptr, True);
  const int size[] = {GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None};
  GLXPbuffer surface = context ? glXCreatePbuffer(dpy, config, size) : 0;
  std::string renderer;
  bool current = false;
  // A pbuffer id can come back before the server has refused the request, so the trap is asked
  // before the id is used.
  if (context && surface && !trap.finish()) {
    current = glXMakeContextCurrent(dpy, surface, surface, context);
    if (current) {
      if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) renderer = name;
      // Released first, because a context that is still current would outlive its destroy call.
      glXMakeContextCurrent(dpy, None, None, nullptr);
    }
  }
  if (surface) glXDestroyPbuffer(dpy, surface);
  if (context) glXDestroyContext(dpy, context);
  if (trap.finish()) return error("GLX failed: " + trap.message());
  if (!context) return error("no GLX context could be created");
  if (!current) return error("the GLX context could not be made current");
  if (renderer.empty()) return error("the OpenGL context names no renderer");
  return renderer;
}

}  // namespace sv::x11
