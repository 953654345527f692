#pragma once
// The X11 window information, clipboard and keyboard simulator, and a blocking sleeper, as
// the composition root creates them. Each opens its own display connection; the windows and
// the clipboard answer null when the display cannot be opened.

#include <functional>
#include <memory>

#include "common/result.h"
#include "platform/desktop.h"
#include "platform/insertion.h"

namespace sv::x11 {

std::unique_ptr<platform::DesktopWindows> makeDesktopWindows();
std::unique_ptr<platform::Clipboard> makeClipboard();
// Makes one keyboard simulator per call, each with its own connection.
std::function<Result<std::unique_ptr<platform::InputSimulator>>()> makeInputSimulatorFactory();
// Sleeps the calling thread.
std::unique_ptr<platform::Sleeper> makeSleeper();

}  // namespace sv::x11
