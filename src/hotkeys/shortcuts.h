#pragma once
// Which global shortcut triggers which feature, and the commands that change it.

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/result.h"
#include "platform/hotkeys.h"
#include "shell/shell.h"

namespace sv::hotkeys {

using FeatureId = std::string;

// Process-wide; every reader and writer holds the lock only for its own lookup or update,
// never while it calls the hotkey service.
class ShortcutMapping {
 public:
  // Records hotkey -> id; a hotkey already present gets the new id. At most one hotkey per id.
  void insert(const platform::Hotkey& hotkey, const FeatureId& id);
  std::optional<FeatureId> lookup(const platform::Hotkey& hotkey) const;
  // Removes the feature's entry and answers the hotkey it had.
  std::optional<platform::Hotkey> removeFeature(const FeatureId& id);
  size_t size() const;
  // Looks the hotkey up and, when found, calls `then` with its feature while the lock is held.
  // `then` must not block (sending events only posts them).
  bool lookupThen(const platform::Hotkey& hotkey, const std::function<void(const FeatureId&)>& then) const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<platform::Hotkey, FeatureId, platform::HotkeyHash> map_;
};

// Binds the feature to the accelerator text: drops its old binding first, then registers the new
// one (nothing for "toggle_live", "none", "Loading..." or blank text). The mapping's lock is never
// held while the hotkey service is called.
Status register_feature_shortcut(shell::App& app, ShortcutMapping& mapping, const FeatureId& id,
                                 const std::string& newShortcut);

// The one handler of the hotkey service: presses and releases become page events.
void handle_shortcut_event(shell::App& app, const platform::Hotkey& hotkey, platform::ShortcutState state);
Status update_hotkey(shell::App& app, ShortcutMapping& mapping, const std::string& newShortcut);
Status update_feature_shortcut(shell::App& app, ShortcutMapping& mapping, const std::string& id,
                               const std::string& newShortcut);
bool modifiers_held(shell::App& app, const std::vector<std::string>& modifiers);

}  // namespace sv::hotkeys
