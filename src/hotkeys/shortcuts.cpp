/*
 * Keeps the table from global hotkeys to feature ids and turns hotkey events into page events.
 * register_feature_shortcut changes a binding in both the hotkey service and ShortcutMapping,
 * while handle_shortcut_event reads the mapping to decide what to emit. One mutex guards the map;
 * because the service's handler takes it, calls to the service are made with it free.
 * modifiers_held stands apart and reads the key state directly.
 */
#include "hotkeys/shortcuts.h"

#include <string_view>

#include "common/utf8.h"
#include "platform/accelerator.h"
#include "platform/desktop.h"

namespace sv::hotkeys {

namespace {

const FeatureId kPushToTalk = "ptt";

// Unicode's White_Space characters: a text of no-break or ideographic spaces is as empty as one
// of plain blanks.
bool whiteSpace(char32_t cp) {
  return cp == ' ' || (cp >= '\t' && cp <= '\r') || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

// Broken UTF-8 is not white space.
bool blank(std::string_view text) {
  // Empty text never enters the loop and counts as blank.
  for (size_t at = 0; at < text.size();) {
    const auto cp = utf8::decode(text, at);
    if (!cp || !whiteSpace(*cp)) return false;
  }
  return true;
}

}  // namespace

void ShortcutMapping::insert(const platform::Hotkey& hotkey, const FeatureId& id) {
  std::lock_guard lock(mutex_);
  for (auto it = map_.begin(); it != map_.end();) {
    // An entry for this same hotkey is spared because the assignment below overwrites it. With ptt
    // on F8, inserting F9 for ptt erases F8 first, so the id keeps one hotkey.
    if (it->second == id && !(it->first == hotkey)) it = map_.erase(it);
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

bool ShortcutMapping::lookupThen(const platform::Hotkey& hotkey,
                                 const std::function<void(const FeatureId&)>& then) const {
  std::lock_guard lock(mutex_);
  auto it = map_.find(hotkey);
  if (it == map_.end()) return false;
  // Runs under a non-recursive mutex, so the callback must not call back into this mapping.
  then(it->second);
  return true;
}

std::optional<platform::Hotkey> ShortcutMapping::removeFeature(const FeatureId& id) {
  std::lock_guard lock(mutex_);
  for (auto it = map_.begin(); it != map_.end(); ++it) {
    if (it->second == id) {
      // Copied before erase, which destroys the key it refers to.
      auto hotkey = it->first;
      map_.erase(it);
      return hotkey;
    }
  }
  return std::nullopt;
}

size_t ShortcutMapping::size() const {
  std::lock_guard lock(mutex_);
  return map_.size();
}

Status register_feature_shortcut(shell::App& app, ShortcutMapping& mapping, const FeatureId& id,
                                 const std::string& newShortcut) {
  platform::Hotkeys* service = app.platform().hotkeys;

  // The old binding goes first, whatever happens to the new one; its unregistration runs
  // outside the mapping's lock because the service's handler takes that lock.
  std::optional<platform::Hotkey> old = mapping.removeFeature(id);
  if (old && service != nullptr) (void)service->unregisterHotkey(*old);

  // From here on the feature has no binding: an early return leaves it cleared, and so does a
  // parse or registration error below.
  if (id == "toggle_live") return {};
  if (blank(newShortcut) || newShortcut == "none" || newShortcut == "Loading...") return {};

  // Tested only now, so clearing a shortcut succeeds even without a hotkey service.
  if (service == nullptr) return error("Global shortcuts are not available on this desktop");
  Result<platform::Hotkey> parsed = platform::parseAccelerator(newShortcut);
  if (!parsed) return error("Invalid shortcut: " + parsed.error());

  Status registered = service->registerHotkey(*parsed);
  if (!registered) return registered;

  // Recorded only once the service has accepted the hotkey, so a refused one never enters the
  // mapping.
  mapping.insert(*parsed, id);
  return {};
}

void handle_shortcut_event(shell::App& app, const platform::Hotkey& hotkey, platform::ShortcutState state) {
  auto mapping = app.state<ShortcutMapping>();
  if (!mapping) return;
  // Sending only posts to the pages' loop, so it may run under the mapping's lock.
  mapping->lookupThen(hotkey, [&](const FeatureId& feature) {
    // Push-to-talk sends both edges, without a payload, so a page can follow how long the key is
    // held; other features send their id on the press alone.
    if (feature == kPushToTalk) {
      const char* event = state == platform::ShortcutState::Pressed ? "hotkey-pressed" : "hotkey-released";
      (void)app.emitAll(event, nullptr);
    } else if (state == platform::ShortcutState::Pressed) {
      (void)app.emitAll("feature-hotkey-pressed", shell::json(feature));
    }
  });
}

Status update_hotkey(shell::App& app, ShortcutMapping& mapping, const std::string& newShortcut) {
  return register_feature_shortcut(app, mapping, kPushToTalk, newShortcut);
}

Status update_feature_shortcut(shell::App& app, ShortcutMapping& mapping, const std::string& id,
                               const std::string& newShortcut) {
  return register_feature_shortcut(app, mapping, id, newShortcut);
}

// All listed modifiers must be down, on either side of the keyboard: "ctrl" and "shift" are met by
// right Ctrl with left Shift. An empty list, an unknown name such as "Ctrl", or a platform without
// key state gives false.
bool modifiers_held(shell::App& app, const std::vector<std::string>& modifiers) {
  if (modifiers.empty()) return false;
  platform::KeyState* keys = app.platform().keys;
  for (const std::string& name : modifiers) {
    bool held = false;
    if (name == "ctrl") {
      held = keys != nullptr && (keys->isDown(platform::Key::ControlL) || keys->isDown(platform::Key::ControlR));
    } else if (name == "shift") {
      held = keys != nullptr && (keys->isDown(platform::Key::ShiftL) || keys->isDown(platform::Key::ShiftR));
    } else if (name == "alt") {
      held = keys != nullptr && (keys->isDown(platform::Key::AltL) || keys->isDown(platform::Key::AltR));
    } else if (name == "win") {
      held = keys != nullptr && (keys->isDown(platform::Key::SuperL) || keys->isDown(platform::Key::SuperR));
    } else {
      return false;
    }
    if (!held) return false;
  }
  return true;
}

}  // namespace sv::hotkeys
