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
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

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
  ThreadStarter startThread;
  std::unique_ptr<Display> display;  // used only on the event thread after start-up
  ModifierMasks masks;
  // The server sends no release between the presses of a held key (XKB's detectable auto-repeat).
  bool detectableRepeat = false;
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

  // Holds: hotkeys whose press was reported and whose KeyRelease has not come yet; their repeats
  // are dropped. Per hotkey id, the presses counted and the KeyReleases seen so far: the n-th
  // release ends the n-th press. A press whose release no thread watches keeps its number in
  // `unwatched` until its KeyRelease comes.
  std::mutex heldMutex;
  std::condition_variable releaseSeen;
  std::set<uint32_t> held;
  std::map<uint32_t, uint64_t> presses;
  std::map<uint32_t, uint64_t> releases;
  std::map<uint32_t, uint64_t> unwatched;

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

  // Event thread: whether the key of one of `list` is down.
  bool anyKeyDown(const std::vector<Grab>& list) {
    char keys[32] = {};
    XQueryKeymap(display->get(), keys);
    for (const Grab& g : list) {
      if ((keys[g.keycode / 8] & (1 << (g.keycode % 8))) != 0) return true;
    }
    return false;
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
        else if (ev.type == KeyRelease) onKeyRelease(ev.xkey);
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
    uint64_t number = 0;
    {
      std::lock_guard lock(heldMutex);
      if (!held.insert(hotkey.id).second) return;  // a repeat while the key is held
      number = ++presses[hotkey.id];
    }
    std::weak_ptr<Core> weak = weak_from_this();
    const KeyCode keycode = static_cast<KeyCode>(ev.keycode);
    post([weak, hotkey, keycode, number] {
      if (auto core = weak.lock()) core->deliverPress(hotkey, keycode, number);
    });
  }

  // Event thread: the grab's key came up, which ends its hold whatever the main thread is doing.
  void onKeyRelease(const XKeyEvent& ev) {
    ::Display* dpy = display->get();
    // Without detectable auto-repeat a held key sends a release right before each repeated press.
    if (!detectableRepeat && XEventsQueued(dpy, QueuedAfterReading) > 0) {
      XEvent next;
      XPeekEvent(dpy, &next);
      if (next.type == KeyPress && next.xkey.keycode == ev.keycode && next.xkey.time == ev.time) return;
    }
    std::vector<Hotkey> unwatchedReleases;
    {
      std::lock_guard lock(heldMutex);
      for (const auto& [key, hotkey] : byKey) {
        if (key.first != ev.keycode || held.erase(hotkey.id) == 0) continue;
        const uint64_t seen = ++releases[hotkey.id];
        auto it = unwatched.find(hotkey.id);
        if (it != unwatched.end() && it->second <= seen) {
          unwatched.erase(it);
          unwatchedReleases.push_back(hotkey);
        }
      }
    }
    releaseSeen.notify_all();
    std::weak_ptr<Core> weak = weak_from_this();
    for (const Hotkey& hotkey : unwatchedReleases) {
      post([weak, hotkey] {
        if (auto core = weak.lock()) core->deliverRelease(hotkey);
      });
    }
  }

  bool releaseSeenFor(uint32_t id, uint64_t number) {
    std::lock_guard lock(heldMutex);
    return releases[id] >= number;
  }

  // The hold of press `number` ended without its KeyRelease (not delivered, or the key was found
  // up by polling); a newer press keeps its own hold.
  void endHold(uint32_t id, uint64_t number) {
    std::lock_guard lock(heldMutex);
    if (presses[id] == number && held.erase(id) != 0) releases[id] = std::max(releases[id], number);
  }

  // Main thread.
  void deliverPress(const Hotkey& hotkey, KeyCode keycode, uint64_t number) {
    std::lock_guard lock(registry);
    if (stopping || !grabs.count(hotkey)) {
      endHold(hotkey.id, number);
      return;
    }
    if (handler) handler(hotkey, ShortcutState::Pressed);
    // The main thread was busy for as long as the key was down: the release follows at once.
    if (releaseSeenFor(hotkey.id, number)) {
      if (handler) handler(hotkey, ShortcutState::Released);
      return;
    }
    {
      std::lock_guard count(releaseMutex);
      ++releaseThreads;
    }
    try {
      startThread([self = shared_from_this(), hotkey, keycode, number] { self->watchRelease(hotkey, keycode, number); });
    } catch (const std::system_error& e) {
      {
        std::lock_guard count(releaseMutex);
        --releaseThreads;
      }
      releaseDone.notify_all();
      std::fprintf(stderr, "Cannot watch the release of %s: %s\n", quoted(hotkey).c_str(), e.what());
      // The KeyRelease reports it instead, through the main thread.
      bool seen = false;
      {
        std::lock_guard lock(heldMutex);
        seen = releases[hotkey.id] >= number;
        if (!seen) unwatched[hotkey.id] = number;
      }
      if (seen && handler) handler(hotkey, ShortcutState::Released);
    }
  }

  // Main thread: the release of a press that no release thread watches.
  void deliverRelease(const Hotkey& hotkey) {
    std::lock_guard lock(registry);
    if (!stopping && handler) handler(hotkey, ShortcutState::Released);
  }

  // Release thread: waits for the grab's KeyRelease, polling the key on a connection of its own
  // meanwhile (another client's keyboard grab can take the KeyRelease from us).
  void watchRelease(const Hotkey& hotkey, KeyCode keycode, uint64_t number) {
    std::unique_ptr<Display> own = Display::open(DisplayString(display->get()));
    if (own == nullptr) {
      std::fprintf(stderr, "Cannot poll the release of %s: the display cannot be opened\n", quoted(hotkey).c_str());
    }
    bool released = false;
    while (!released && !stopping) {
      {
        std::unique_lock lock(heldMutex);
        released = releaseSeen.wait_for(lock, kReleasePoll,
                                        [&] { return releases[hotkey.id] >= number || stopping.load(); }) &&
                   !stopping;
      }
      if (released || own == nullptr) continue;
      char keys[32];
      XQueryKeymap(own->get(), keys);
      released = (keys[keycode / 8] & (1 << (keycode % 8))) == 0;
    }
    if (released) {
      std::lock_guard lock(registry);
      if (handler) handler(hotkey, ShortcutState::Released);
    }
    endHold(hotkey.id, number);
    own.reset();
    std::lock_guard count(releaseMutex);
    --releaseThreads;
    releaseDone.notify_all();
  }
};

std::unique_ptr<X11Hotkeys> X11Hotkeys::open(Poster postToMain, const char* displayName,
                                             ThreadStarter startThread) {
  auto core = std::make_shared<Core>();
  core->post = std::move(postToMain);
  core->startThread = startThread ? std::move(startThread)
                                  : ThreadStarter([](std::function<void()> f) { std::thread(std::move(f)).detach(); });
  core->display = Display::open(displayName);
  if (core->display == nullptr) return nullptr;
  core->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (core->wakeFd < 0) return nullptr;
  ::Display* dpy = core->display->get();
  // Held keys repeat as presses only, without the releases in between, so a hold is one press.
  Bool supported = False;
  XkbSetDetectableAutoRepeat(dpy, True, &supported);
  core->detectableRepeat = supported == True;
  core->masks = modifierMasks(dpy);
  XFlush(dpy);
  core->eventThread = std::thread([raw = core.get()] { raw->eventLoop(); });
  return std::unique_ptr<X11Hotkeys>(new X11Hotkeys(std::move(core)));
}

X11Hotkeys::~X11Hotkeys() {
  core_->stopping = true;
  core_->releaseSeen.notify_all();
  core_->wake();
  if (core_->eventThread.joinable()) core_->eventThread.join();
  std::unique_lock lock(core_->releaseMutex);
  core_->releaseDone.wait(lock, [&] { return core_->releaseThreads == 0; });
}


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

bool X11Hotkeys::shortcutKeyDown() {
  std::vector<Core::Grab> list;
  {
    std::lock_guard lock(core_->registry);
    for (const auto& [_, grab] : core_->grabs) list.push_back(grab);
  }
  if (list.empty()) return false;
  bool down = false;
  // A service that stopped grabs nothing any more.
  const Result<void> asked = core_->onEventThread([&]() -> Result<void> {
    down = core_->anyKeyDown(list);
    return {};
  });
  return asked && down;
}

void X11Hotkeys::setHandler(platform::ShortcutHandler handler) {
  std::lock_guard lock(core_->registry);
  core_->handler = std::move(handler);
}

}  // namespace sv::x11
