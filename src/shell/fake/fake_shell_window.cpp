#include "shell/fake/fake_shell_window.h"

namespace sv::fake {
namespace {
std::string flag(bool b) { return b ? "true" : "false"; }
}  // namespace

bool FakeWindow::fails(const std::string& op) { return failing.count(op) != 0; }

#define SV_FAKE_FAIL(op) \
  if (fails(op)) return error(std::string(op) + " failed")

Status FakeWindow::show() {
  calls.push_back("show");
  SV_FAKE_FAIL("show");
  visible = true;
  return {};
}

Status FakeWindow::hide() {
  calls.push_back("hide");
  SV_FAKE_FAIL("hide");
  visible = false;
  focused = false;
  return {};
}

Status FakeWindow::minimize() {
  calls.push_back("minimize");
  SV_FAKE_FAIL("minimize");
  minimized = true;
  return {};
}

Status FakeWindow::unminimize() {
  calls.push_back("unminimize");
  SV_FAKE_FAIL("unminimize");
  minimized = false;
  return {};
}

Status FakeWindow::setFocus() {
  calls.push_back("setFocus");
  SV_FAKE_FAIL("setFocus");
  focused = true;
  return {};
}

Status FakeWindow::setFocusable(bool f) {
  calls.push_back("setFocusable:" + flag(f));
  SV_FAKE_FAIL("setFocusable");
  focusable = f;
  return {};
}

Status FakeWindow::setIgnoreCursorEvents(bool ignore) {
  calls.push_back("setIgnoreCursorEvents:" + flag(ignore));
  SV_FAKE_FAIL("setIgnoreCursorEvents");
  ignoreCursor = ignore;
  return {};
}

Status FakeWindow::setSkipTaskbar(bool skip) {
  calls.push_back("setSkipTaskbar:" + flag(skip));
  SV_FAKE_FAIL("setSkipTaskbar");
  skipTaskbar = skip;
  return {};
}

Result<bool> FakeWindow::isMinimized() {
  calls.push_back("isMinimized");
  SV_FAKE_FAIL("isMinimized");
  return minimized;
}

Result<bool> FakeWindow::isVisible() {
  calls.push_back("isVisible");
  SV_FAKE_FAIL("isVisible");
  return visible;
}

Status FakeWindow::setPosition(shell::PhysicalPosition p) {
  calls.push_back("setPosition:" + std::to_string(p.x) + "," + std::to_string(p.y));
  SV_FAKE_FAIL("setPosition");
  position = p;
  return {};
}

Result<shell::PhysicalPosition> FakeWindow::outerPosition() {
  calls.push_back("outerPosition");
  SV_FAKE_FAIL("outerPosition");
  return position;
}

Result<shell::PhysicalSize> FakeWindow::outerSize() {
  calls.push_back("outerSize");
  SV_FAKE_FAIL("outerSize");
  return outer;
}

Result<shell::PhysicalSize> FakeWindow::innerSize() {
  calls.push_back("innerSize");
  SV_FAKE_FAIL("innerSize");
  return inner;
}

Result<std::optional<shell::Monitor>> FakeWindow::currentMonitor() {
  calls.push_back("currentMonitor");
  SV_FAKE_FAIL("currentMonitor");
  return monitor;
}

#undef SV_FAKE_FAIL

}  // namespace sv::fake
