#pragma once
// A shell whose platform is the logging fakes of text insertion; nothing else of the shell
// is used by insertion, so the rest answers "not available".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "insertion/insertion.h"
#include "platform/fake/fake_insertion.h"
#include "platform/fake/fake_platform.h"
#include "shell/shell.h"

// Tables of cases name only the fields that matter.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace sv::insertion {
inline void PrintTo(const WindowInfo& w, std::ostream* os) {
  *os << "{" << w.exe << ", " << w.title << ", " << w.hwnd << "}";
}
}  // namespace sv::insertion

namespace sv::insertion::test {

class InsertionApp : public shell::App {
 public:
  InsertionApp() {
    platform_.windows = &windows;
    platform_.clipboard = &clipboard;
    platform_.sleeper = &sleeper;
    platform_.newInputSimulator = [this] { return input.make(); };
    platform_.ownPid = 4242;
    platform_.hotkeys = &hotkeys;
  }

  fake::InsertionLog log;
  fake::LoggingDesktopWindows windows{log};
  fake::FakeClipboard clipboard{log};
  fake::LoggingSleeper sleeper{log};
  fake::FakeInput input{log};
  // No key is down unless a test says so (hotkeys.keysDown).
  fake::FakeHotkeys hotkeys;

  shell::Window* window(std::string_view) override { return nullptr; }
  Status emitAll(const std::string&, const shell::json&) override { return error("not available"); }
  Status emitTo(const std::string&, const std::string&, const shell::json&) override { return error("not available"); }
  Result<std::shared_ptr<shell::MenuItem>> createMenuItem(const shell::MenuItem&) override {
    return error("not available");
  }
  Result<std::shared_ptr<shell::Menu>> createMenu(std::vector<std::shared_ptr<shell::MenuItem>>) override {
    return error("not available");
  }
  std::optional<config::Icon> defaultWindowIcon() override { return std::nullopt; }
  Status buildTrayIcon(const config::Icon&, std::shared_ptr<shell::Menu>, shell::TrayMenuHandler) override {
    return error("not available");
  }
  [[noreturn]] void exit(int code) override { std::abort(); }
  void spawn(std::function<void()> task) override { task(); }
  platform::Platform& platform() override { return platform_; }
  std::shared_ptr<void> stateOf(std::type_index) override { return nullptr; }

 private:
  platform::Platform platform_;
};

using Log = std::vector<std::string>;

// Concatenates sequences, to write expected logs from named parts.
inline Log operator+(Log a, const Log& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace sv::insertion::test
