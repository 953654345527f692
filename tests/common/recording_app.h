/*
 * Stands in for the desktop so that tests can drive shortcut and overlay code without one. A test
 * fills the public fields with the answers it wants, runs the code under test against the shell
 * and platform interfaces, then reads back the recorded operations, lookups, events and hotkey
 * calls in order. The hooks run before the call is recorded and with none of this file's locks
 * held. Sent events and the hotkey registry sit behind mutexes; the windows, monitors and key
 * state have no lock of their own.
 */
#pragma once
// Small in-memory shell and platform pieces for the shortcut and overlay tests: a window that
// records its operations and can be told to fail, an application that records sent events,
// and scripted monitors, windows, key state and hotkey service.

#include <deque>
#include <functional>
#include <ostream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <typeindex>
#include <unordered_set>
#include <vector>

#include "overlay/overlay.h"
#include "platform/accelerator.h"
#include "shell/shell.h"

namespace svtest {

using namespace sv;

// The state flags change only when an operation succeeds, while `ops` also lists the attempts that
// failed. Minimising leaves no state behind: `isMinimized` answers false whatever was called
// before.
class RecordingWindow : public shell::Window {
 public:
  explicit RecordingWindow(std::string label) : label_(std::move(label)) {}

  std::vector<std::string> ops;
  // Takes a full recorded name or the part before the bracket: "move" fails every move,
  // "move(10,20)" only the move to that point. "setFocus" leaves "setFocusable(true)" alone,
  // because names are compared whole.
  std::set<std::string> failing;  // operation names that answer an error
  // Must keep at least one entry, since both size reads take the front without checking for an
  // empty queue.
  std::deque<shell::PhysicalSize> sizes{{440, 560}};  // successive outer sizes; the last one repeats
  // Used up one entry per read; once empty, reads succeed. This queue alone decides whether
  // `outerSize` fails; `failing` is not consulted there.
  std::deque<bool> sizeFails;  // per outer-size read: true fails it
  shell::PhysicalPosition position{};
  bool visible = false, focusable = false, clickThrough = false, focused = false;
  // Because it runs before the failure checks, a hook can still change `failing` or `sizeFails`
  // for the very operation it is told about.
  std::function<void(const std::string& op)> onOp;  // called at the start of every operation

  const std::string& label() const override { return label_; }
  Status show() override { return op("show", [&] { visible = true; }); }
  Status hide() override { return op("hide", [&] { visible = false; }); }
  Status minimize() override { return op("minimize", [] {}); }
  Status unminimize() override { return op("unminimize", [] {}); }
  Status setFocus() override { return op("setFocus", [&] { focused = true; }); }
  Status setFocusable(bool f) override {
    return op(f ? "setFocusable(true)" : "setFocusable(false)", [&] { focusable = f; });
  }
  Status setIgnoreCursorEvents(bool i) override {
    return op(i ? "clickThrough(on)" : "clickThrough(off)", [&] { clickThrough = i; });
  }
  Status setSkipTaskbar(bool) override { return op("setSkipTaskbar", [] {}); }
  Result<bool> isMinimized() override { return false; }
  Result<bool> isVisible() override { return visible; }
  Status setPosition(shell::PhysicalPosition p) override {
    // The target is part of the name, so a test can check where each move went, including moves
    // that failed and left `position` as it was.
    return op("move(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")", [&] { position = p; });
  }
  Result<shell::PhysicalPosition> outerPosition() override {
    if (onOp) onOp("outerPosition");
    ops.push_back("outerPosition");
    if (failing.count("outerPosition")) return error("position unreadable");
    return position;
  }
  Result<shell::PhysicalSize> outerSize() override {
    if (onOp) onOp("outerSize");
    ops.push_back("outerSize");
    bool fail = false;
    if (!sizeFails.empty()) {
      fail = sizeFails.front();
      sizeFails.pop_front();
    }
    if (fail) return error("size unreadable");
    // A failed read returns before this point and uses up no size. With sizeFails {true} and sizes
    // {440x560, 500x600}, the reads give an error, 440x560, 500x600, and then 500x600 from there
    // on.
    shell::PhysicalSize s = sizes.front();
    if (sizes.size() > 1) sizes.pop_front();
    return s;
  }
  // Neither recorded nor consumed: it shows the size that the next successful `outerSize` will
  // return.
  Result<shell::PhysicalSize> innerSize() override { return sizes.front(); }
  // A successful answer that holds no monitor, which callers must tell apart from an error.
  Result<std::optional<shell::Monitor>> currentMonitor() override { return std::optional<shell::Monitor>{}; }
  platform::WindowHandle nativeHandle() override { return 0; }

  // Operations whose name starts with `prefix`.
  std::vector<std::string> opsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& o : ops)
      if (o.rfind(prefix, 0) == 0) out.push_back(o);
    return out;
  }

 private:
  // The order matters: hook, record, failure check, then `apply`. A failing operation therefore
  // shows up in `ops` but leaves the window's state untouched.
  template <class F>
  Status op(const std::string& name, F apply) {
    if (onOp) onOp(name);
    ops.push_back(name);
    // "move(10,20)" gives "move"; a name without a bracket stays whole, because `find` then
    // returns npos and `substr` takes everything.
    std::string base = name.substr(0, name.find('('));
    if (failing.count(name) || failing.count(base)) return error(base + " failed");
    apply();
    return {};
  }
  std::string label_;
};

struct SentEvent {
  std::string event;
  shell::json payload;
  // Payloads keep their key order, and the order counts here: {"a":1,"b":2} is not equal to
  // {"b":2,"a":1}.
  friend bool operator==(const SentEvent&, const SentEvent&) = default;
  // GoogleTest finds this by argument-dependent lookup and uses it to print events when an
  // expectation fails.
  friend void PrintTo(const SentEvent& e, std::ostream* os) { *os << e.event << " " << e.payload.dump(); }
};

class RecordingApp : public shell::App {
 public:
  std::map<std::string, std::unique_ptr<RecordingWindow>> windows;
  platform::Platform platformParts;
  // Shared state; the overlay's placement memory is managed as the program's start-up does.
  std::map<std::type_index, std::shared_ptr<void>> states{
      {std::type_index(typeid(overlay::PlacementMemory)), std::make_shared<overlay::PlacementMemory>()}};
  bool emitFails = false;

  // Adding a label again destroys the earlier window, so references and pointers to it must not be
  // used afterwards.
  RecordingWindow& addWindow(const std::string& label) {
    auto& w = windows[label];
    w = std::make_unique<RecordingWindow>(label);
    return *w;
  }

  // Hands out a copy made under the lock, so a test can walk through it while other threads go on
  // sending.
  std::vector<SentEvent> sent() const {
    std::lock_guard lock(mu_);
    return sent_;
  }
  void clearSent() {
    std::lock_guard lock(mu_);
    sent_.clear();
  }

  shell::Window* window(std::string_view label) override {
    auto it = windows.find(std::string(label));
    return it == windows.end() ? nullptr : it->second.get();
  }
  Status emitAll(const std::string& event, const shell::json& payload) override {
    std::lock_guard lock(mu_);
    // A refused event is not recorded; `sent` lists only those that were accepted.
    if (emitFails) return error("no page listens");
    sent_.push_back({event, payload});
    return {};
  }
  Status emitTo(const std::string&, const std::string&, const shell::json&) override {
    return error("not used here");
  }
  Result<std::shared_ptr<shell::MenuItem>> createMenuItem(const shell::MenuItem&) override {
    return error("not used here");
  }
  Result<std::shared_ptr<shell::Menu>> createMenu(std::vector<std::shared_ptr<shell::MenuItem>>) override {
    return error("not used here");
  }
  std::optional<config::Icon> defaultWindowIcon() override { return std::nullopt; }
  Status buildTrayIcon(const config::Icon&, std::shared_ptr<shell::Menu>, shell::TrayMenuHandler) override {
    return error("not used here");
  }
  // Ends the whole test process, not just the running test.
  [[noreturn]] void exit(int code) override { std::exit(code); }
  // Runs the task on the caller's thread before returning. Its effects can be checked at once, but
  // a lock the caller holds stays held while the task runs.
  void spawn(std::function<void()> task) override { task(); }
  platform::Platform& platform() override { return platformParts; }
  // The caller's `state<T>()` casts the pointer without a check, so each value in `states` must
  // really be of the type it is filed under. An unknown type gives null.
  std::shared_ptr<void> stateOf(std::type_index type) override {
    auto it = states.find(type);
    return it == states.end() ? nullptr : it->second;
  }

 private:
  mutable std::mutex mu_;
  std::vector<SentEvent> sent_;
};

class ScriptedMonitors : public platform::Monitors {
 public:
  std::vector<platform::MonitorInfo> monitors;
  std::map<platform::WindowHandle, size_t> windowOn;  // window -> index into monitors

  std::vector<platform::MonitorInfo> all() override { return monitors; }
  std::optional<platform::MonitorInfo> fromWindow(platform::WindowHandle w) override {
    note("fromWindow");
    auto it = windowOn.find(w);
    if (it == windowOn.end()) return std::nullopt;
    // An index past the end of `monitors` throws std::out_of_range, whereas a window that is not
    // listed simply has no monitor.
    return monitors.at(it->second);
  }
  std::optional<platform::MonitorInfo> fromPoint(int32_t x, int32_t y) override {
    note("fromPoint(" + std::to_string(x) + "," + std::to_string(y) + ")");
    for (const auto& m : monitors) {
      const auto& b = m.bounds;
      // The right and bottom edges are excluded: a monitor at x 0 with width 1920 holds 0 to 1919,
      // and 1920 falls to a neighbour starting there. The sums are made in 64 bits so that they
      // cannot overflow near the int32 limit. Where monitors overlap, the first in the list wins.
      if (x >= b.x && y >= b.y && int64_t(x) < int64_t(b.x) + b.width && int64_t(y) < int64_t(b.y) + b.height)
        return m;
    }
    return std::nullopt;
  }
  std::optional<platform::MonitorInfo> primary() override {
    note("primary");
    for (const auto& m : monitors)
      if (m.primary) return m;
    return std::nullopt;
  }
  std::vector<std::string> calls;
  std::function<void(const std::string& call)> onCall;  // called at the start of every lookup

 private:
  void note(const std::string& call) {
    if (onCall) onCall(call);
    calls.push_back(call);
  }
};

class ScriptedWindows : public platform::DesktopWindows {
 public:
  std::optional<platform::WindowHandle> front;
  std::map<platform::WindowHandle, platform::Rect> rects;
  std::optional<platform::WindowHandle> foreground() override { return front; }
  std::optional<platform::Rect> rect(platform::WindowHandle w) override {
    auto it = rects.find(w);
    if (it == rects.end()) return std::nullopt;
    return it->second;
  }
  std::vector<platform::WindowHandle> topLevelWindows() override { return {}; }
};

class ScriptedKeys : public platform::KeyState {
 public:
  std::set<platform::Key> down;
  std::vector<platform::Key> reads;
  bool isDown(platform::Key key) override {
    // Keys that turn out not to be pressed are recorded too, so a test can see which were asked
    // about and in what order.
    reads.push_back(key);
    return down.count(key) > 0;
  }
};

// A hotkey service in memory: refuses combinations
// it is told are taken, and delivers events under its own registry lock like the real one.
class ScriptedHotkeys : public platform::Hotkeys {
 public:
  std::unordered_set<platform::Hotkey, platform::HotkeyHash> takenElsewhere;
  // Called at the start of every service call (to check that no caller lock is held).
  std::function<void(const std::string& call)> onCall;

  Status registerHotkey(const platform::Hotkey& h) override {
    // Called before the lock is taken, so the hook may itself use `isRegistered` or `log`.
    if (onCall) onCall("register");
    std::lock_guard lock(registry_);
    // Logged ahead of both refusals, so the log shows attempts and not just successes.
    log_.push_back("register " + platform::acceleratorText(h));
    if (registered_.count(h)) return error("Shortcut " + platform::acceleratorText(h) + " is already registered");
    if (takenElsewhere.count(h)) return error("Shortcut " + platform::acceleratorText(h) + " is taken");
    registered_.insert(h);
    return {};
  }
  Status unregisterHotkey(const platform::Hotkey& h) override {
    if (onCall) onCall("unregister");
    std::lock_guard lock(registry_);
    log_.push_back("unregister " + platform::acceleratorText(h));
    if (registered_.erase(h) == 0) return error("not registered");
    return {};
  }
  void setHandler(platform::ShortcutHandler handler) override {
    std::lock_guard lock(registry_);
    handler_ = std::move(handler);
  }

  // What the operating system would report: only registered combinations reach the handler.
  void deliver(const platform::Hotkey& h, platform::ShortcutState state) {
    // The handler runs with the registry lock held. It must not call back into this service on the
    // same thread, as the mutex is not recursive; nor may it wait for another thread that does.
    std::lock_guard lock(registry_);
    if (registered_.count(h) && handler_) handler_(h, state);
  }
  bool isRegistered(const platform::Hotkey& h) {
    std::lock_guard lock(registry_);
    return registered_.count(h) > 0;
  }
  std::vector<std::string> log() {
    std::lock_guard lock(registry_);
    return log_;
  }

 private:
  mutable std::mutex registry_;
  std::unordered_set<platform::Hotkey, platform::HotkeyHash> registered_;
  platform::ShortcutHandler handler_;
  std::vector<std::string> log_;
};

// For texts known to parse: the result is unwrapped without looking for an error first.
inline platform::Hotkey hotkeyOf(const std::string& text) { return platform::parseAccelerator(text).value(); }

}  // namespace svtest
