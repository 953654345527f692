#pragma once
// The start-up hook: the application's visible starting state.

#include <cstdint>
#include <string>

#include "common/result.h"
#include "shell/shell.h"

namespace sv::app {

// Shows "settings", makes "main" an unfocusable click-through layer at the bottom centre of
// its monitor, builds the tray and records and registers the push-to-talk key. Fails only when
// the overlay's size cannot be read or the tray menu or icon cannot be made.
Status setup_app(shell::App& app, std::string accelerator);

// The overlay's first place: horizontally centred on the monitor, its bottom edge 40 px above
// the monitor's; 32-bit wrapping arithmetic, halving toward zero.
shell::PhysicalPosition overlayStartPosition(const shell::Monitor& monitor, shell::PhysicalSize overlay);

}  // namespace sv::app
