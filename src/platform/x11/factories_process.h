#pragma once
// The X11 layer's process-wide set-up, as the composition root drives it. Free of Xlib's
// headers, so the root reaches no X11 header through it.

#include <functional>

namespace sv::x11 {

// Must run before the first Xlib call of the process, on the main thread; idempotent.
void ensureThreads();

// Puts the layer's error and I/O error handlers in place. A toolkit that connects to the display
// (Qt's platform plugin) replaces both: call this again once it is up. Traps re-install the error
// handler too, so a trap always sees its errors.
void installHandlers();

// The exit status of a process whose display went away (the session ended, the X server died).
inline constexpr int kDisplayLostExit = 1;

// How a thread that met the lost display asks the main thread to end the process; the main
// thread then calls endForLostDisplay(). Without it, or when the main thread does not end the
// process within a few seconds, the thread ends it itself.
void setDisplayLostHandler(std::function<void()> askMainThread);

// One line on standard error and exit status kDisplayLostExit, without running destructors:
// other threads may still be inside Xlib on the dead connection.
[[noreturn]] void endForLostDisplay();

// exit() called by a library (Qt calls it when its own display connection breaks) would run the
// destructors of objects that the layer's threads still use. From this call on, exit() ends the
// process at once instead: as endForLostDisplay() when the display went away, else with its status.
void endExitWithoutTeardown();

}  // namespace sv::x11
