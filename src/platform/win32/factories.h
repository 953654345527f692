#pragma once
// The Windows layer as a composition root creates it. Each factory answers null when its
// service thread cannot be started.

#include <cstdint>
#include <functional>
#include <memory>

#include "common/result.h"
#include "platform/credentials.h"
#include "platform/desktop.h"
#include "platform/hotkeys.h"
#include "platform/insertion.h"

namespace sv::win32 {

// `postToMain` must queue the task on the main thread's event loop and return at once.
std::unique_ptr<platform::Hotkeys> makeHotkeys(std::function<void(std::function<void()>)> postToMain);
std::unique_ptr<platform::Monitors> makeMonitors();
std::unique_ptr<platform::KeyState> makeKeyState();
std::unique_ptr<platform::DesktopWindows> makeDesktopWindows();
std::unique_ptr<platform::Clipboard> makeClipboard();
// Makes one keyboard simulator per call.
std::function<Result<std::unique_ptr<platform::InputSimulator>>()> makeInputSimulatorFactory();
// Sleeps the calling thread.
std::unique_ptr<platform::Sleeper> makeSleeper();
std::unique_ptr<platform::CredentialStore> makeCredentialStore();
// This process's id, as window information reports the owners of windows.
int64_t currentProcessId();

}  // namespace sv::win32
