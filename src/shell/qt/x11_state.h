#pragma once
// Window-manager states that Qt has no flag for (skip taskbar) or writes only when a window is
// mapped (above). Kept apart so that no Xlib macro leaks into the Qt and program code.

#include <cstdint>
#include <vector>

#include "shell/qt/drawn_region.h"

namespace sv::shell::qt::x11 {

// Adds or removes a _NET_WM_STATE atom, such as "_NET_WM_STATE_SKIP_TASKBAR". A mapped window
// asks the window manager; an unmapped one gets the property written for its next mapping.
// Does nothing when the application does not run on X11.
void setNetWmState(uint64_t window, bool mapped, const char* state, bool on);

// Asks the window manager to activate a mapped window, stamped with the server's current time:
// a request with the application's last-seen time (what Qt sends) loses against the user's
// newer input in other windows, and focus-stealing prevention refuses it.
void activate(uint64_t window);

// Limits what the X server shows of a window (its bounding shape) to the rectangles, in the
// window's own pixels; none leaves nothing shown. Clearing gives the whole window back.
void setBoundingShape(uint64_t window, const std::vector<PixelRect>& rects);
void clearBoundingShape(uint64_t window);

}  // namespace sv::shell::qt::x11
