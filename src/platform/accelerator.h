#pragma once
// Accelerator text ("CommandOrControl+Shift+F8") to Hotkey and back. Platform-neutral: the
// key codes are our own, and each platform layer maps them to its key symbols by name.
// The grammar is described in docs/accelerators.md.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "platform/hotkeys.h"

namespace sv::platform {

// Parses accelerator text; the error text says what is wrong with it.
Result<Hotkey> parseAccelerator(std::string_view text);

// The key code of a key name ("F8", "KeyA"); none for a name we do not know.
std::optional<uint32_t> keyCodeOf(std::string_view name);
// The key name of a key code ("F8"); empty for a code we do not know.
std::string_view keyNameOf(uint32_t code);

// The canonical text of a hotkey, e.g. "Ctrl+Alt+Shift+Super+F8", for messages.
std::string acceleratorText(const Hotkey& hotkey);

}  // namespace sv::platform
