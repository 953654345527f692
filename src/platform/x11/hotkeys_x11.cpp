// hotkeys_x11.h brings our Status before Xlib redefines the word; below it is spelt Result<void>.
#include "platform/x11/hotkeys_x11.h"

#include <X11/XKBlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

#include "platform/accelerator.h"
#include "platform/x11/keys_x11.h"
#include "platform/x11/x11_base.h"

namespace sv::x11 {

using platform::Hotkey;
using platform::ShortcutState;

namespace {
constexpr auto kReleasePoll = std::chrono::milliseconds(5);

std::string quoted(const Hotkey& h) { return platform::acceleratorText(h); }
}  // namespace

struct X11Hotkeys::Core : std::enable_shared_from_this<Core> {
  struct Grab {
    KeyCode keycode = 0;
    unsigned mods = 0;
  };

  Poster post;
  std::unique_ptr<Display> display;  // used only on the event thread after start-up
  ModifierMasks masks;
  int wakeFd = -1;
  std::thread eventThread;
  std::atomic<bool> stopping{false};

  // Work for the event thread, handed over by the callers of register/unregister.
  std::mutex queueMutex;
  std::deque<std::function<void()>> queue;
  bool loopEnded = false;  // under queueMutex: nothing runs queued work any more

  // The registry: what is grabbed, and the handler. Held while the handler runs.
  std::mutex registry;
  std::unordered_map<Hotkey, Grab, platform::HotkeyHash> grabs;
  platform::ShortcutHandler handler;

  // Event thread only: which grab a key event belongs to.
  std::map<std::pair<KeyCode, unsigned>, Hotkey> byKey;

  // Hotkeys whose press was reported and whose release is not yet: repeats are dropped.
  std::mutex heldMutex;
  std::set<uint32_t> held;

  // Release threads still running, so shutdown can wait for them.
  std::mutex releaseMutex;
  std::condition_variable releaseDone;
  int releaseThreads = 0;

  ~Core() {
    if (wakeFd >= 0) close(wakeFd);
  }

  // Runs `work` on the event thread and waits for its answer.
  Result<void> onEventThread(std::function<Result<void>()> work) {
    auto task = std::make_shared<std::packaged_task<Result<void>()>>(std::move(work));
    std::future<Result<void>> answer = task->get_future();
    {
      std::lock_guard lock(queueMutex);
      if (loopEnded) return error("The global shortcut service has stopped");
      queue.push_back([task] { (*task)(); });
    }
    wake();
    return answer.get();
  }

  void wake() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wakeFd, &one, sizeof one);
  }

  std::vector<unsigned> lockVariants(unsigned mods) const {
    std::vector<unsigned> out{mods, mods | LockMask};
    if (masks.numLock != 0) {
      out.push_back(mods | masks.numLock);
      out.push_back(mods | masks.numLock | LockMask);
    }
    return out;
  }

  void ungrab(KeyCode keycode, unsigned mods) {
    ::Display* dpy = display->get();
    ErrorTrap trap(dpy);
    for (unsigned m : lockVariants(mods)) XUngrabKey(dpy, keycode, m, display->root());
    trap.finish();
  }

  // Event thread.
  Result<void> grab(const Hotkey& hotkey, Grab& out) {
    ::Display* dpy = display->get();
    std::optional<KeyCode> keycode = keycodeFor(dpy, hotkey.key);
    if (!keycode) return error("The key of the shortcut " + quoted(hotkey) + " is not on this keyboard");
    unsigned mods = xModifiers(hotkey.mods, masks);
    if (byKey.count({*keycode, mods})) return error("The shortcut " + quoted(hotkey) + " is already registered");
    for (unsigned m : lockVariants(mods)) {
      ErrorTrap trap(dpy);
      XGrabKey(dpy, *keycode, m, display->root(), False, GrabModeAsync, GrabModeAsync);
      if (trap.finish()) {
        const bool taken = trap.code() == BadAccess;
        const std::string detail = trap.message();
        ungrab(*keycode, mods);
        if (taken) return error("The shortcut " + quoted(hotkey) + " is already in use by another application");
        return error("Could not register the shortcut " + quoted(hotkey) + ": " + detail);
      }
    }
    byKey[{*keycode, mods}] = hotkey;
    out = Grab{*keycode, mods};
    return {};
  }

  void runQueue() {
    std::deque<std::function<void()>> work;
    {
      std::lock_guard lock(queueMutex);
      work.swap(queue);
    }
    for (auto& w : work) w();
  }

  void eventLoop() {
    ::Display* dpy = display->get();
    const int xfd = ConnectionNumber(dpy);
    while (true) {
      runQueue();
      while (XPending(dpy) > 0) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == KeyPress) onKeyPress(ev.xkey);
      }
      if (stopping) break;
      pollfd fds[2] = {{xfd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0 && errno != EINTR) break;
      if (fds[1].revents & POLLIN) {
        uint64_t count;
        [[maybe_unused]] ssize_t n = read(wakeFd, &count, sizeof count);
      }
    }
    // Requests still waiting get an answer rather than a hung caller, and later ones are refused.
    {
      std::lock_guard lock(queueMutex);
      loopEnded = true;
    }
    runQueue();
  }

  // Event thread: a grabbed combination went down.
  void onKeyPress(const XKeyEvent& ev) {
    const unsigned relevant = ShiftMask | ControlMask | masks.alt | masks.super;
    auto it = byKey.find({static_cast<KeyCode>(ev.keycode), ev.state & relevant});
    if (it == byKey.end()) return;
    const Hotkey hotkey = it->second;
    {
      std::lock_guard lock(heldMutex);
      if (!held.insert(hotkey.id).second) return;  // a repeat while the key is held
    }
    std::weak_ptr<Core> weak = weak_from_this();
    const KeyCode keycode = static_cast<KeyCode>(ev.keycode);
    post([weak, hotkey, keycode] {
      if (auto core = weak.lock()) core->deliverPress(hotkey, keycode);
    });
  }

  void forgetHeld(uint32_t id) {
    std::lock_guard lock(heldMutex);
    held.erase(id);
  }

  // Main thread.
  void deliverPress(const Hotkey& hotkey, KeyCode keycode) {
    std::lock_guard lock(registry);
    if (stopping || !grabs.count(hotkey)) {
      forgetHeld(hotkey.id);
      return;
    }
    if (handler) handler(hotkey, ShortcutState::Pressed);
    {
      std::lock_guard count(releaseMutex);
      ++releaseThreads;
    }
    std::thread([self = shared_from_this(), hotkey, keycode] { self->watchRelease(hotkey, keycode); }).detach();
  }

  // Release thread: waits on a connection of its own until the main key is up.
  void watchRelease(const Hotkey& hotkey, KeyCode keycode) {
    std::unique_ptr<Display> own = Display::open(DisplayString(display->get()));
    if (own == nullptr) {
      std::fprintf(stderr, "Cannot watch the release of %s: the display cannot be opened\n", quoted(hotkey).c_str());
    }
    bool released = own == nullptr;
    while (!released && !stopping) {
      char keys[32];
      XQueryKeymap(own->get(), keys);
      released = (keys[keycode / 8] & (1 << (keycode % 8))) == 0;
      if (!released) std::this_thread::sleep_for(kReleasePoll);
    }
    if (released) {
      std::lock_guard lock(registry);
      if (handler) handler(hotkey, ShortcutState::Released);
    }
    forgetHeld(hotkey.id);
    own.reset();
    std::lock_guard count(releaseMutex);
    --releaseThreads;
    releaseDone.notify_all();
  }
};

std::unique_ptr<X11Hotkeys> X11Hotkeys::open(Poster postToMain, const char* displayName) {
  auto core = std::make_shared<Core>();
  core->post = std::move(postToMain);
  core->display = Display::open(displayName);
  if (core->display == nullptr) return nullptr;
  core->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (core->wakeFd < 0) return nullptr;
  ::Display* dpy = core->display->get();
  // Held keys repeat as presses only, without the releases in between, so a hold is one press.
  Bool supported = False;
  XkbSetDetectableAutoRepeat(dpy, True, &supported);
  core->masks = modifierMasks(dpy);
  XFlush(dpy);
  core->eventThread = std::thread([raw = core.get()] { raw->eventLoop(); });
  return std::unique_ptr<X11Hotkeys>(new X11Hotkeys(std::move(core)));
}

X11Hotkeys::~X11Hotkeys() {
  core_->stopping = true;
  core_->wake();
  if (core_->eventThread.joinable()) core_->eventThread.join();
  std::unique_lock lock(core_->releaseMutex);
  core_->releaseDone.wait(lock, [&] { return core_->releaseThreads == 0; });
}

Result<Hotkey> X11Hotkeys::parse(std::string_view accelerator) const { return platform::parseAccelerator(accelerator); }

Result<void> X11Hotkeys::registerHotkey(const Hotkey& hotkey) {
  std::lock_guard lock(core_->registry);
  if (core_->grabs.count(hotkey)) return error("The shortcut " + quoted(hotkey) + " is already registered");
  Core::Grab grab;
  Result<void> s = core_->onEventThread([&] { return core_->grab(hotkey, grab); });
  if (s) core_->grabs[hotkey] = grab;
  return s;
}

Result<void> X11Hotkeys::unregisterHotkey(const Hotkey& hotkey) {
  std::lock_guard lock(core_->registry);
  auto it = core_->grabs.find(hotkey);
  if (it == core_->grabs.end()) return error("The shortcut " + quoted(hotkey) + " is not registered");
  const Core::Grab grab = it->second;
  core_->grabs.erase(it);
  return core_->onEventThread([&]() -> Result<void> {
    core_->ungrab(grab.keycode, grab.mods);
    core_->byKey.erase({grab.keycode, grab.mods});
    return {};
  });
}

void X11Hotkeys::setHandler(platform::ShortcutHandler handler) {
  std::lock_guard lock(core_->registry);
  core_->handler = std::move(handler);
}

}  // namespace sv::x11
