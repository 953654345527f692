#pragma once
// Our key codes (accelerator.h) as Windows virtual keys, and our modifier bits as the
// RegisterHotKey modifiers.

#include <cstdint>
#include <optional>

#include "platform/win32/win32_base.h"

namespace sv::win32 {

// The virtual key at the key code's position on the given layout; none for a code we do not know.
std::optional<UINT> virtualKeyFor(uint32_t keyCode, HKL layout);
// MOD_ALT, MOD_CONTROL, MOD_SHIFT, MOD_WIN of our modifier bits.
UINT hotkeyModifiers(uint32_t mods);

}  // namespace sv::win32
