/*
 * Plays a window in memory, with one pattern for its operations: record the call, return an error
 * if the operation's name is in `failing`, and only then change or read the state. A failed call
 * therefore still shows up in `calls` while the fields stay as they were. An argument is recorded
 * after a colon, but `failing` and `failureText` are keyed by the bare name: "setFocusable:true"
 * fails under "setFocusable".
 */
#include "shell/fake/fake_shell_window.h"

namespace sv::fake {
namespace {
std::string flag(bool b) { return b ? "true" : "false"; }
}  // namespace

void FakeShellWindow::record(const std::string& call) {
  // The hook runs before the append, so inside it `calls` still ends with the previous operation.
  if (onCall) onCall(call);
  calls.push_back(call);
}

std::string FakeShellWindow::failureOf(const std::string& op) const {
  auto it = failureText.find(op);
  return it == failureText.end() ? op + " failed" : it->second;
}

std::vector<std::string> FakeShellWindow::callsStartingWith(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const auto& c : calls) {
    // This tests only the start of the entry, so the prefix "setFocus" also returns
    // "setFocusable:false".
    if (c.rfind(prefix, 0) == 0) out.push_back(c);
  }
  return out;
}

// Returns from the method that uses it, so it must stand after record() and before the first state
// change.
#define SV_FAKE_FAIL(op) \
  if (failing.count(op) != 0) return error(failureOf(op))

Status FakeShellWindow::show() {
  record("show");
  SV_FAKE_FAIL("show");
  visible = true;
  return {};
}

Status FakeShellWindow::hide() {
  record("hide");
  SV_FAKE_FAIL("hide");
  visible = false;
  // Hiding drops the focus too, and show() does not give it back.
  focused = false;
  return {};
}

Status FakeShellWindow::minimize() {
  record("minimize");
  SV_FAKE_FAIL("minimize");
  minimized = true;
  return {};
}

Status FakeShellWindow::unminimize() {
  record("unminimize");
  SV_FAKE_FAIL("unminimize");
  minimized = false;
  return {};
}

Status FakeShellWindow::setFocus() {
  record("setFocus");
  SV_FAKE_FAIL("setFocus");
  focused = true;
  return {};
}

Status FakeShellWindow::setFocusable(bool f) {
  record("setFocusable:" + flag(f));
  SV_FAKE_FAIL("setFocusable");
  focusable = f;
  return {};
}

Status FakeShellWindow::setIgnoreCursorEvents(bool ignore) {
  record("setIgnoreCursorEvents:" + flag(ignore));
  SV_FAKE_FAIL("setIgnoreCursorEvents");
  ignoreCursor = ignore;
  return {};
}

Status FakeShellWindow::setSkipTaskbar(bool skip) {
  record("setSkipTaskbar:" + flag(skip));
  SV_FAKE_FAIL("setSkipTaskbar");
  skipTaskbar = skip;
  return {};
}

Result<bool> FakeShellWindow::isMinimized() {
  record("isMinimized");
  SV_FAKE_FAIL("isMinimized");
  return minimized;
}

Result<bool> FakeShellWindow::isVisible() {
  record("isVisible");
  SV_FAKE_FAIL("isVisible");
  return visible;
}

Status FakeShellWindow::setPosition(shell::PhysicalPosition p) {
  record("setPosition:" + std::to_string(p.x) + "," + std::to_string(p.y));
  SV_FAKE_FAIL("setPosition");
  position = p;
  return {};
}

Result<shell::PhysicalPosition> FakeShellWindow::outerPosition() {
  record("outerPosition");
  SV_FAKE_FAIL("outerPosition");
  return position;
}

Result<shell::PhysicalSize> FakeShellWindow::outerSize() {
  record("outerSize");
  SV_FAKE_FAIL("outerSize");
  bool readFails = false;
  // Only reads that pass `failing` use up an entry: {false, true} lets the first succeed and fails
  // the second.
  if (!outerSizeFails.empty()) {
    readFails = outerSizeFails.front();
    outerSizeFails.pop_front();
  }
  // Leaving here keeps `nextOuter` intact: with one true above and one size queued, the first read
  // fails and the second returns that size.
  if (readFails) return error(failureOf("outerSize"));
  if (!nextOuter.empty()) {
    outer = nextOuter.front();
    nextOuter.pop_front();
  }
  return outer;
}

Result<shell::PhysicalSize> FakeShellWindow::innerSize() {
  record("innerSize");
  SV_FAKE_FAIL("innerSize");
  return inner;
}

Result<std::optional<shell::Monitor>> FakeShellWindow::currentMonitor() {
  record("currentMonitor");
  SV_FAKE_FAIL("currentMonitor");
  // An unset monitor is a success holding nullopt, not an error.
  return monitor;
}

#undef SV_FAKE_FAIL

}  // namespace sv::fake
