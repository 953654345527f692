#include "platform/fake/fake_platform.h"

#include "platform/accelerator.h"

namespace sv::fake {
namespace {

// Right and bottom edges are excluded, so with a monitor at x 0 and width 1920, x 1919 is inside
// and 1920 belongs to a neighbour. The sums are made in 64 bits so they cannot overflow.
bool contains(const platform::Rect& r, int64_t x, int64_t y) {
  return x >= r.x && y >= r.y && x < int64_t(r.x) + r.width && y < int64_t(r.y) + r.height;
}

}  // namespace

Status FakeHotkeys::registerHotkey(const platform::Hotkey& hotkey) {
  // Runs before the lock is taken, so the hook may itself call isRegistered() or log() without
  // blocking on the registry.
  if (onCall) onCall("register");
  std::lock_guard lock(registry_);
  calls.push_back("register:" + platform::acceleratorText(hotkey));
  if (registerError) return error(*registerError);
  if (takenIds.count(hotkey.id)) return error("HotKey already registered");
  // Its own second registration answers apart, so a test sees which refusal reached the caller.
  if (registered.count(hotkey.id))
    return error("Shortcut " + platform::acceleratorText(hotkey) + " is already registered");
  registered.insert(hotkey.id);
  return {};
}

Status FakeHotkeys::unregisterHotkey(const platform::Hotkey& hotkey) {
  if (onCall) onCall("unregister");
  std::lock_guard lock(registry_);
  calls.push_back("unregister:" + platform::acceleratorText(hotkey));
  if (unregisterError) return error(*unregisterError);
  // Erasing an id that is not registered does nothing, so unregistering an unknown hotkey
  // succeeds.
  registered.erase(hotkey.id);
  return {};
}

void FakeHotkeys::setHandler(platform::ShortcutHandler handler) {
  std::lock_guard lock(registry_);
  handler_ = std::move(handler);
}

// The handler runs with the registry lock held, and std::mutex is not recursive, so it must not
// call back into this object's locking methods on the same thread.
void FakeHotkeys::deliver(const platform::Hotkey& hotkey, platform::ShortcutState state) {
  std::lock_guard lock(registry_);
  if (registered.count(hotkey.id) && handler_) handler_(hotkey, state);
}

bool FakeHotkeys::isRegistered(const platform::Hotkey& hotkey) {
  std::lock_guard lock(registry_);
  return registered.count(hotkey.id) != 0;
}

std::vector<std::string> FakeHotkeys::log() {
  std::lock_guard lock(registry_);
  return calls;
}

std::optional<platform::Rect> FakeDesktopWindows::rect(platform::WindowHandle window) {
  auto it = rects.find(window);
  if (it == rects.end()) return std::nullopt;
  return it->second;
}

void FakeMonitors::note(const std::string& call) {
  if (onCall) onCall(call);
  calls.push_back(call);
}

std::optional<platform::MonitorInfo> FakeMonitors::monitorAt(int32_t x, int32_t y) const {
  for (const auto& m : monitors) {
    if (contains(m.bounds, x, y)) return m;
  }
  return std::nullopt;
}

std::optional<platform::MonitorInfo> FakeMonitors::fromWindow(platform::WindowHandle window) {
  note("fromWindow");
  auto it = windowMonitor.find(window);
  // An explicit entry wins over geometry and need not be in the monitor list. Otherwise the centre
  // decides: a window at x 100 with width 800 is looked up at x 500.
  if (it != windowMonitor.end()) return it->second;
  if (windows) {
    if (auto r = windows->rect(window)) return monitorAt(r->x + r->width / 2, r->y + r->height / 2);
  }
  return std::nullopt;
}

std::optional<platform::MonitorInfo> FakeMonitors::fromPoint(int32_t x, int32_t y) {
  note("fromPoint:" + std::to_string(x) + "," + std::to_string(y));
  return monitorAt(x, y);
}

std::optional<platform::MonitorInfo> FakeMonitors::primary() {
  note("primary");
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
  // A missing entry is a successful result holding an empty optional, distinct from the error
  // above.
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
  // Lets monitor lookups see the rectangles a test sets on the window fake.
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
