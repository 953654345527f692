#pragma once
// The X11 hotkey service, monitors and key state, as the composition root creates them.
// Each opens its own display connection and answers null when the display cannot be opened.

#include <functional>
#include <memory>

#include "platform/desktop.h"
#include "platform/hotkeys.h"

namespace sv::x11 {

// `postToMain` must queue the task on the main thread's event loop and return at once.
std::unique_ptr<platform::Hotkeys> makeHotkeys(std::function<void(std::function<void()>)> postToMain);
std::unique_ptr<platform::Monitors> makeMonitors();
std::unique_ptr<platform::KeyState> makeKeyState();

}  // namespace sv::x11
