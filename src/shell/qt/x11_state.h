#pragma once
// Window-manager states that Qt has no flag for (skip taskbar) or writes only when a window is
// mapped (above). Kept apart so that no Xlib macro leaks into the Qt and program code.

#include <cstdint>

namespace sv::shell::qt::x11 {

// Adds or removes a _NET_WM_STATE atom, such as "_NET_WM_STATE_SKIP_TASKBAR". A mapped window
// asks the window manager; an unmapped one gets the property written for its next mapping.
// Does nothing when the application does not run on X11.
void setNetWmState(uint64_t window, bool mapped, const char* state, bool on);

}  // namespace sv::shell::qt::x11
