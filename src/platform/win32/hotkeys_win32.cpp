#include "platform/win32/hotkeys_win32.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

#include "platform/accelerator.h"
#include "platform/win32/keys_win32.h"
#include "platform/win32/window_thread.h"

namespace sv::win32 {

using platform::Hotkey;
using platform::ShortcutState;

namespace {
constexpr auto kReleasePoll = std::chrono::milliseconds(5);
// RegisterHotKey takes ids up to 0xBFFF from applications; ours are handed out from 1.
constexpr int kMaxHotkeyId = 0xBFFF;

std::string quoted(const Hotkey& h) { return platform::acceleratorText(h); }
}  // namespace

struct Win32Hotkeys::Core : std::enable_shared_from_this<Core> {
  struct Registration {
    int id = 0;  // the id Windows knows it by
    UINT vk = 0;
    UINT mods = 0;
  };

  Poster post;
  std::unique_ptr<WindowThread> thread;
  std::atomic<bool> stopping{false};

  // The registry: what is registered, and the handler. Held while the handler runs.
  std::mutex registry;
  std::unordered_map<Hotkey, Registration, platform::HotkeyHash> registered;
  platform::ShortcutHandler handler;

  // Hotkey thread only: which hotkey a WM_HOTKEY id belongs to.
  std::map<int, std::pair<Hotkey, UINT>> byId;

  // Hotkeys whose press was reported and whose release is not yet: repeats are dropped.
  std::mutex heldMutex;
  std::set<uint32_t> held;

  // Release threads still running, so shutdown can wait for them.
  std::mutex releaseMutex;
  std::condition_variable releaseDone;
  int releaseThreads = 0;

  // Hotkey thread.
  int freeId() const {
    int id = 1;
    for (const auto& [used, _] : byId) {
      if (used != id) break;
      ++id;
    }
    return id <= kMaxHotkeyId ? id : 0;
  }

  // Hotkey thread.
  Status add(const Hotkey& hotkey, Registration& out) {
    // The layout of the user's session, for the keys whose position the layout names.
    std::optional<UINT> vk = virtualKeyFor(hotkey.key, GetKeyboardLayout(0));
    if (!vk) return error("The key of the shortcut " + quoted(hotkey) + " is not on this keyboard");
    const UINT mods = hotkeyModifiers(hotkey.mods);
    for (const auto& [_, entry] : byId) {
      // Two of our names for one key ("Enter", "NumpadEnter"): Windows sees the same combination.
      if (entry.second == *vk && hotkeyModifiers(entry.first.mods) == mods) {
        return error("The shortcut " + quoted(hotkey) + " is already registered");
      }
    }
    const int id = freeId();
    if (id == 0) return error("Could not register the shortcut " + quoted(hotkey) + ": too many shortcuts");
    if (!RegisterHotKey(thread->window(), id, mods | MOD_NOREPEAT, *vk)) {
      const DWORD code = GetLastError();
      if (code == ERROR_HOTKEY_ALREADY_REGISTERED) {
        return error("The shortcut " + quoted(hotkey) + " is already in use by another application");
      }
      return error("Could not register the shortcut " + quoted(hotkey) + ": " + systemErrorText(code));
    }
    byId[id] = {hotkey, *vk};
    out = Registration{id, *vk, mods};
    return {};
  }

  // Hotkey thread: a registered combination went down.
  void onHotkey(int id) {
    auto it = byId.find(id);
    if (it == byId.end()) return;
    const auto [hotkey, vk] = it->second;
    {
      std::lock_guard lock(heldMutex);
      if (!held.insert(hotkey.id).second) return;  // a repeat while the key is held
    }
    std::weak_ptr<Core> weak = weak_from_this();
    post([weak, hotkey, vk] {
      if (auto core = weak.lock()) core->deliverPress(hotkey, vk);
    });
  }

  void forgetHeld(uint32_t id) {
    std::lock_guard lock(heldMutex);
    held.erase(id);
  }

  // Main thread.
  void deliverPress(const Hotkey& hotkey, UINT vk) {
    std::lock_guard lock(registry);
    if (stopping || !registered.count(hotkey)) {
      forgetHeld(hotkey.id);
      return;
    }
    if (handler) handler(hotkey, ShortcutState::Pressed);
    {
      std::lock_guard count(releaseMutex);
      ++releaseThreads;
    }
    std::thread([self = shared_from_this(), hotkey, vk] { self->watchRelease(hotkey, vk); }).detach();
  }

  // Release thread: waits until the main key is up.
  void watchRelease(const Hotkey& hotkey, UINT vk) {
    bool released = false;
    while (!released && !stopping) {
      released = (GetAsyncKeyState(static_cast<int>(vk)) & 0x8000) == 0;
      if (!released) std::this_thread::sleep_for(kReleasePoll);
    }
    if (released) {
      std::lock_guard lock(registry);
      if (handler) handler(hotkey, ShortcutState::Released);
    }
    forgetHeld(hotkey.id);
    std::lock_guard count(releaseMutex);
    --releaseThreads;
    releaseDone.notify_all();
  }
};

std::unique_ptr<Win32Hotkeys> Win32Hotkeys::open(Poster postToMain) {
  auto core = std::make_shared<Core>();
  core->post = std::move(postToMain);
  Core* raw = core.get();
  core->thread = WindowThread::start([raw](UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_HOTKEY) return false;
    raw->onHotkey(static_cast<int>(wParam));
    return true;
  });
  if (core->thread == nullptr) return nullptr;
  return std::unique_ptr<Win32Hotkeys>(new Win32Hotkeys(std::move(core)));
}

Win32Hotkeys::~Win32Hotkeys() {
  core_->stopping = true;
  core_->thread->run([core = core_.get()] {
    for (const auto& [id, _] : core->byId) UnregisterHotKey(core->thread->window(), id);
    core->byId.clear();
  });
  core_->thread.reset();
  std::unique_lock lock(core_->releaseMutex);
  core_->releaseDone.wait(lock, [&] { return core_->releaseThreads == 0; });
}

Status Win32Hotkeys::registerHotkey(const Hotkey& hotkey) {
  std::lock_guard lock(core_->registry);
  if (core_->registered.count(hotkey)) return error("The shortcut " + quoted(hotkey) + " is already registered");
  Core::Registration registration;
  Status result = error("The global shortcut service has stopped");
  core_->thread->run([&] { result = core_->add(hotkey, registration); });
  if (result) core_->registered[hotkey] = registration;
  return result;
}

Status Win32Hotkeys::unregisterHotkey(const Hotkey& hotkey) {
  std::lock_guard lock(core_->registry);
  auto it = core_->registered.find(hotkey);
  if (it == core_->registered.end()) return error("The shortcut " + quoted(hotkey) + " is not registered");
  const int id = it->second.id;
  core_->registered.erase(it);
  Status result = error("The global shortcut service has stopped");
  core_->thread->run([&] {
    core_->byId.erase(id);
    if (UnregisterHotKey(core_->thread->window(), id)) {
      result = {};
    } else {
      result = error("Could not unregister the shortcut " + quoted(hotkey) + ": " + systemErrorText(GetLastError()));
    }
  });
  return result;
}

void Win32Hotkeys::setHandler(platform::ShortcutHandler handler) {
  std::lock_guard lock(core_->registry);
  core_->handler = std::move(handler);
}

}  // namespace sv::win32
