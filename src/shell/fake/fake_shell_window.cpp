#include "shell/fake/fake_shell_window.h"

namespace sv::fake {
namespace {
std::string flag(bool b) { return b ? "true" : "false"; }
}  // namespace

bool FakeShellWindow::fails(const std::string& op) { return failing.count(op) != 0; }

#define SV_FAKE_FAIL(op) \
  if (fails(op)) return error(std::string(op) + " failed")

Status FakeShellWindow::show() {
  calls.push_back("show");
  SV_FAKE_FAIL("show");
  visible = true;
  return {};
}

Status FakeShellWindow::hide() {
  calls.push_back("hide");
  SV_FAKE_FAIL("hide");
  visible = false;
  focused = false;
  return {};
}

Status FakeShellWindow::minimize() {
  calls.push_back("minimize");
  SV_FAKE_FAIL("minimize");
  minimized = true;
  return {};
}

Status FakeShellWindow::unminimize() {
  calls.push_back("unminimize");
  SV_FAKE_FAIL("unminimize");
  minimized = false;
  return {};
}

Status FakeShellWindow::setFocus() {
  calls.push_back("setFocus");
  SV_FAKE_FAIL("setFocus");
  focused = true;
  return {};
}

Status FakeShellWindow::setFocusable(bool f) {
  calls.push_back("setFocusable:" + flag(f));
  SV_FAKE_FAIL("setFocusable");
  focusable = f;
  return {};
}

Status FakeShellWindow::setIgnoreCursorEvents(bool ignore) {
  calls.push_back("setIgnoreCursorEvents:" + flag(ignore));
  SV_FAKE_FAIL("setIgnoreCursorEvents");
  ignoreCursor = ignore;
  return {};
}

Status FakeShellWindow::setSkipTaskbar(bool skip) {
  calls.push_back("setSkipTaskbar:" + flag(skip));
  SV_FAKE_FAIL("setSkipTaskbar");
  skipTaskbar = skip;
  return {};
}

Result<bool> FakeShellWindow::isMinimized() {
  calls.push_back("isMinimized");
  SV_FAKE_FAIL("isMinimized");
  return minimized;
}

Result<bool> FakeShellWindow::isVisible() {
  calls.push_back("isVisible");
  SV_FAKE_FAIL("isVisible");
  return visible;
}

Status FakeShellWindow::setPosition(shell::PhysicalPosition p) {
  calls.push_back("setPosition:" + std::to_string(p.x) + "," + std::to_string(p.y));
  SV_FAKE_FAIL("setPosition");
  position = p;
  return {};
}

Result<shell::PhysicalPosition> FakeShellWindow::outerPosition() {
  calls.push_back("outerPosition");
  SV_FAKE_FAIL("outerPosition");
  return position;
}

Result<shell::PhysicalSize> FakeShellWindow::outerSize() {
  calls.push_back("outerSize");
  SV_FAKE_FAIL("outerSize");
  return outer;
}

Result<shell::PhysicalSize> FakeShellWindow::innerSize() {
  calls.push_back("innerSize");
  SV_FAKE_FAIL("innerSize");
  return inner;
}

Result<std::optional<shell::Monitor>> FakeShellWindow::currentMonitor() {
  calls.push_back("currentMonitor");
  SV_FAKE_FAIL("currentMonitor");
  return monitor;
}

#undef SV_FAKE_FAIL

}  // namespace sv::fake
