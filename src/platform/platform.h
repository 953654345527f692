#pragma once
// Every operating-system facility the program code calls, handed in by the composition root
// (real X11/libsecret layers in the program, in-memory fakes in the tests).

#include <functional>
#include <memory>

#include "platform/credentials.h"
#include "platform/desktop.h"
#include "platform/hotkeys.h"
#include "platform/insertion.h"

namespace sv::platform {

struct Platform {
  Hotkeys* hotkeys = nullptr;
  DesktopWindows* windows = nullptr;
  Monitors* monitors = nullptr;
  KeyState* keys = nullptr;
  CredentialStore* credentials = nullptr;
  Clipboard* clipboard = nullptr;
  Sleeper* sleeper = nullptr;
  // One input simulator per insertion.
  std::function<Result<std::unique_ptr<InputSimulator>>()> newInputSimulator;
  // The process id of this program (to skip its own windows).
  int64_t ownPid = 0;
};

}  // namespace sv::platform
