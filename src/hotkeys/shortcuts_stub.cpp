// Placeholder bodies until the shortcut service lands; replaced by the real ones.
#include "hotkeys/shortcuts.h"

namespace sv::hotkeys {

// Clears the id's entries before writing the new one, so an id has at most one hotkey; a hotkey
// that belonged to another id passes to this one.
void ShortcutMapping::insert(const platform::Hotkey& hotkey, const FeatureId& id) {
  std::lock_guard lock(mutex_);
  for (auto it = map_.begin(); it != map_.end();) {
    if (it->second == id) it = map_.erase(it);
    else ++it;
  }
  map_[hotkey] = id;
}
std::optional<FeatureId> ShortcutMapping::lookup(const platform::Hotkey& hotkey) const {
  std::lock_guard lock(mutex_);
  auto it = map_.find(hotkey);
  if (it == map_.end()) return std::nullopt;
  return it->second;
}
std::optional<platform::Hotkey> ShortcutMapping::removeFeature(const FeatureId& id) {
  std::lock_guard lock(mutex_);
  for (auto it = map_.begin(); it != map_.end(); ++it) {
    if (it->second == id) {
      // Copied out first, since erase destroys the entry.
      auto h = it->first;
      map_.erase(it);
      return h;
    }
  }
  return std::nullopt;
}
size_t ShortcutMapping::size() const {
  std::lock_guard lock(mutex_);
  return map_.size();
}

// Ignores the event: no page event is sent.
void handle_shortcut_event(shell::App&, const platform::Hotkey&, platform::ShortcutState) {}
// Fails without touching the mapping, so the binding stays as it was.
Status update_hotkey(shell::App&, ShortcutMapping&, const std::string&) { return error("not available yet"); }
Status update_feature_shortcut(shell::App&, ShortcutMapping&, const std::string&, const std::string&) {
  return error("not available yet");
}
// Answers false whatever the list holds, even when it is empty.
bool modifiers_held(shell::App&, const std::vector<std::string>&) { return false; }

}  // namespace sv::hotkeys
