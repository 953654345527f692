#include "platform/fake/fake_platform.h"

#include <algorithm>
#include <cctype>

namespace sv::fake {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

std::optional<uint32_t> modifierOf(const std::string& name) {
  if (name == "shift") return platform::kModShift;
  if (name == "ctrl" || name == "control" || name == "commandorcontrol" || name == "cmdorctrl")
    return platform::kModControl;
  if (name == "alt") return platform::kModAlt;
  if (name == "super" || name == "meta") return platform::kModSuper;
  return std::nullopt;
}

// Our own small key-code space for the fake: letters and digits by their upper-case character,
// F1..F24 from 0x100, a few named keys from 0x200.
std::optional<uint32_t> keyOf(const std::string& name) {
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return uint32_t(std::toupper(static_cast<unsigned char>(name[0])));
  if (name.size() >= 2 && name[0] == 'f' && std::all_of(name.begin() + 1, name.end(), ::isdigit)) {
    int n = std::stoi(name.substr(1));
    if (n >= 1 && n <= 24) return 0x100u + uint32_t(n);
  }
  if (name == "space") return 0x200u;
  if (name == "escape") return 0x201u;
  if (name == "enter") return 0x202u;
  return std::nullopt;
}

bool contains(const platform::Rect& r, int64_t x, int64_t y) {
  return x >= r.x && y >= r.y && x < int64_t(r.x) + r.width && y < int64_t(r.y) + r.height;
}

}  // namespace

Result<platform::Hotkey> FakeHotkeys::parse(std::string_view accelerator) const {
  calls.push_back("parse:" + std::string(accelerator));
  if (accelerator.empty()) return error("empty accelerator");
  platform::Hotkey hotkey;
  std::string text(accelerator);
  size_t start = 0;
  while (true) {
    size_t plus = text.find('+', start);
    std::string token =
        lower(text.substr(start, plus == std::string::npos ? std::string::npos : plus - start));
    if (plus == std::string::npos) {
      auto key = keyOf(token);
      if (!key) return error("unknown key: " + text.substr(start));
      hotkey.key = *key;
      break;
    }
    auto mod = modifierOf(token);
    if (!mod) return error("unknown modifier: " + text.substr(start, plus - start));
    hotkey.mods |= *mod;
    start = plus + 1;
  }
  hotkey.id = (hotkey.mods << 16) | hotkey.key;
  return hotkey;
}

Status FakeHotkeys::registerHotkey(const platform::Hotkey& hotkey) {
  calls.push_back("register:" + std::to_string(hotkey.id));
  if (registerError) return error(*registerError);
  if (takenIds.count(hotkey.id) || registered.count(hotkey.id)) return error("HotKey already registered");
  registered.insert(hotkey.id);
  return {};
}

Status FakeHotkeys::unregisterHotkey(const platform::Hotkey& hotkey) {
  calls.push_back("unregister:" + std::to_string(hotkey.id));
  if (unregisterError) return error(*unregisterError);
  registered.erase(hotkey.id);
  return {};
}

void FakeHotkeys::setHandler(platform::ShortcutHandler h) { handler = std::move(h); }

void FakeHotkeys::fire(const platform::Hotkey& hotkey, platform::ShortcutState state) {
  if (handler) handler(hotkey, state);
}

std::optional<platform::Rect> FakeDesktopWindows::rect(platform::WindowHandle window) {
  auto it = rects.find(window);
  if (it == rects.end()) return std::nullopt;
  return it->second;
}

std::optional<platform::MonitorInfo> FakeMonitors::fromWindow(platform::WindowHandle window) {
  auto it = windowMonitor.find(window);
  if (it != windowMonitor.end()) return it->second;
  if (windows) {
    if (auto r = windows->rect(window)) return fromPoint(r->x + r->width / 2, r->y + r->height / 2);
  }
  return std::nullopt;
}

std::optional<platform::MonitorInfo> FakeMonitors::fromPoint(int32_t x, int32_t y) {
  for (const auto& m : monitors) {
    if (contains(m.bounds, x, y)) return m;
  }
  return std::nullopt;
}

std::optional<platform::MonitorInfo> FakeMonitors::primary() {
  for (const auto& m : monitors) {
    if (m.primary) return m;
  }
  return std::nullopt;
}

Result<std::optional<std::string>> FakeCredentialStore::read(const std::string& service,
                                                             const std::string& user) {
  ++calls;
  if (readError) return error(*readError);
  auto it = entries.find({service, user});
  if (it == entries.end()) return std::optional<std::string>{};
  return std::optional<std::string>{it->second};
}

Status FakeCredentialStore::write(const std::string& service, const std::string& user,
                                  const std::string& secret) {
  ++calls;
  if (writeError) return error(*writeError);
  entries[{service, user}] = secret;
  return {};
}

Status FakeCredentialStore::remove(const std::string& service, const std::string& user) {
  ++calls;
  if (removeError) return error(*removeError);
  entries.erase({service, user});
  return {};
}

FakePlatform::FakePlatform() {
  monitors.windows = &windows;
  platform.hotkeys = &hotkeys;
  platform.windows = &windows;
  platform.monitors = &monitors;
  platform.keys = &keys;
  platform.credentials = &credentials;
  platform.sleeper = &sleeper;
  platform.ownPid = 4242;
}

}  // namespace sv::fake
