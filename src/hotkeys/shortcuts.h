#pragma once
// Which global shortcut triggers which feature, and the commands that change it.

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

 private:
  mutable std::mutex mutex_;
  std::unordered_map<platform::Hotkey, FeatureId, platform::HotkeyHash> map_;
};

void handle_shortcut_event(shell::App& app, const platform::Hotkey& hotkey, platform::ShortcutState state);
Status update_hotkey(shell::App& app, ShortcutMapping& mapping, const std::string& newShortcut);
Status update_feature_shortcut(shell::App& app, ShortcutMapping& mapping, const std::string& id,
                               const std::string& newShortcut);
bool modifiers_held(shell::App& app, const std::vector<std::string>& modifiers);

}  // namespace sv::hotkeys
