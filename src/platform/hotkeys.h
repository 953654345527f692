#pragma once
// System-wide hotkeys: register/unregister, and report presses and releases. One handler
// receives every shortcut event. Accelerator text is parsed by platform::parseAccelerator
// (platform/accelerator.h), the same grammar on every platform.

#include <cstdint>
#include <functional>
#include <string>

#include "common/result.h"

namespace sv::platform {

// Modifier bits of Hotkey::mods.
enum Modifier : uint32_t {
  kModShift = 1u << 0,
  kModControl = 1u << 1,
  kModAlt = 1u << 2,
  kModSuper = 1u << 3,
};

// A global shortcut as parsed from accelerator text ("CommandOrControl+Shift+F8").
// `key` is our own platform-neutral key code; id = (mods << 16) | key.
struct Hotkey {
  uint32_t mods = 0;
  uint32_t key = 0;
  uint32_t id = 0;
  friend bool operator==(const Hotkey&, const Hotkey&) = default;
};

struct HotkeyHash {
  size_t operator()(const Hotkey& h) const noexcept {
    return std::hash<uint64_t>{}((uint64_t(h.id) << 32) ^ (uint64_t(h.mods) << 16) ^ h.key);
  }
};

enum class ShortcutState { Pressed, Released };

// Called for presses on the main thread and for releases on a release thread of the service.
using ShortcutHandler = std::function<void(const Hotkey&, ShortcutState)>;

class Hotkeys {
 public:
  virtual ~Hotkeys() = default;
  // Fails with the service's own text when the combination is taken (by us or another client).
  virtual Status registerHotkey(const Hotkey& hotkey) = 0;
  virtual Status unregisterHotkey(const Hotkey& hotkey) = 0;
  virtual void setHandler(ShortcutHandler handler) = 0;
  // Whether the main key of a registered shortcut is down at the moment. While it is, the
  // keyboard may belong to this program (an X11 key grab): keys sent to other windows go astray.
  virtual bool shortcutKeyDown() = 0;
};

}  // namespace sv::platform
