#pragma once
// An in-memory window: keeps the state a desktop would show and records every call in order.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shell/shell.h"

namespace sv::fake {

class FakeShellWindow : public shell::Window {
 public:
  explicit FakeShellWindow(std::string label) : label_(std::move(label)) {}

  const std::string& label() const override { return label_; }
  Status show() override;
  Status hide() override;
  Status minimize() override;
  Status unminimize() override;
  Status setFocus() override;
  Status setFocusable(bool focusable) override;
  Status setIgnoreCursorEvents(bool ignore) override;
  Status setSkipTaskbar(bool skip) override;
  Result<bool> isMinimized() override;
  Result<bool> isVisible() override;
  Status setPosition(shell::PhysicalPosition position) override;
  Result<shell::PhysicalPosition> outerPosition() override;
  Result<shell::PhysicalSize> outerSize() override;
  Result<shell::PhysicalSize> innerSize() override;
  Result<std::optional<shell::Monitor>> currentMonitor() override;
  platform::WindowHandle nativeHandle() override { return handle; }

  // Makes the named operation fail ("show", "hide", "minimize", "unminimize", "setFocus",
  // "setFocusable", "setIgnoreCursorEvents", "setSkipTaskbar", "isMinimized", "isVisible",
  // "setPosition", "outerPosition", "outerSize", "innerSize", "currentMonitor") with
  // "<operation> failed", or with its text in `failureText`; the state is left unchanged.
  std::set<std::string> failing;
  std::map<std::string, std::string> failureText;  // operation -> the text it fails with
  // Per outer-size read, in order: true fails that read (as `failing` would, once).
  std::deque<bool> outerSizeFails;
  // Successive outer sizes: each read that succeeds takes the next one into `outer`; once
  // they are used up, `outer` stays.
  std::deque<shell::PhysicalSize> nextOuter;
  // Called at the start of every operation with its recorded name (tests check which locks
  // the caller holds).
  std::function<void(const std::string& call)> onCall;

  // State as a user's desktop would see it.
  bool visible = false;
  bool focused = false;
  bool focusable = true;
  bool ignoreCursor = false;
  bool skipTaskbar = false;
  bool minimized = false;
  shell::PhysicalPosition position;
  shell::PhysicalSize outer{440, 560};
  shell::PhysicalSize inner{440, 560};
  std::optional<shell::Monitor> monitor;
  platform::WindowHandle handle = 0;

  // Every call by name, in order, with its argument where it has one ("setFocusable:false").
  std::vector<std::string> calls;
  std::vector<std::string> callsStartingWith(const std::string& prefix) const;

 private:
  void record(const std::string& call);
  std::string failureOf(const std::string& op) const;
  std::string label_;
};

}  // namespace sv::fake
