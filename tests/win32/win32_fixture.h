#pragma once
// The Windows tier's pieces: the helper program as another process, a text window of this
// process (an EDIT control) as the target of typing and pasting, a stand-in for the program's
// main thread, and the program's shell fake with the Windows layer plugged in.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/factories.h"
#include "platform/win32/win32_base.h"
#include "shell/fake/fake_shell_app.h"

namespace sv::win32::test {

using namespace std::chrono_literals;

// Polls until `done` answers true or the time is up; its last answer.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s);

// A running win32_helper (helper/helper.cpp) with its input and output connected to us.
class Helper {
 public:
  // Null when the program cannot be started.
  static std::unique_ptr<Helper> start(const std::string& arguments);
  // Starts the helper and waits for its end; its exit code, or -1 when it did not start.
  static int run(const std::string& arguments);
  ~Helper();

  // One line of its output without the line end; empty at its end.
  std::string readLine();
  // Closing its input tells a waiting helper to end.
  void closeInput();
  int wait();

 private:
  Helper() = default;
  HANDLE process_ = nullptr;
  HANDLE input_ = nullptr;
  HANDLE output_ = nullptr;
};

// Presses keys from the helper program: "down:0x77 sleep:50 up:0x77".
int pressKeys(const std::string& steps);

// A top-level window of this process with a multi-line EDIT control in it, on a thread of its
// own with a message loop. It records the pastes the control makes and each Return key with
// whether Shift was held, since the control writes both kinds of line break the same way.
class TextWindow {
 public:
  struct Options {
    std::string title = "target";
    int x = 100;
  };
  explicit TextWindow(Options options);
  TextWindow() : TextWindow(Options{}) {}
  ~TextWindow();
  TextWindow(const TextWindow&) = delete;
  TextWindow& operator=(const TextWindow&) = delete;

  HWND hwnd() const { return window_; }
  platform::WindowHandle handle() const { return fromHwnd(window_); }
  // The control's text as UTF-8; the control keeps line breaks as "\r\n".
  std::string text() const;
  // The text once it equals `expected`, or what it holds when the wait is over.
  std::string waitForText(const std::string& expected) const;
  int pastes() const;
  // For each Return key that reached the control: whether Shift was held.
  std::vector<bool> returns() const;
  void minimize();

  struct State;

 private:
  std::shared_ptr<State> state_;
  HWND window_ = nullptr;
  HWND edit_ = nullptr;
  std::thread thread_;
};

// Stands in for the program's main thread: runs posted tasks in order on a thread of its own.
class MainThread {
 public:
  MainThread();
  ~MainThread();
  void post(std::function<void()> task);
  std::thread::id id() const { return thread_.get_id(); }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread thread_;
};

// The program's shell fake with the Windows windows, monitors, keys, clipboard, keyboard and
// sleeper plugged in.
class Win32Test : public ::testing::Test {
 protected:
  void SetUp() override;

  // Brings a test window to the front: true once Windows reports it in front.
  bool inFront(const TextWindow& w);

  fake::FakeApp app;
  std::unique_ptr<platform::DesktopWindows> windows;
  std::unique_ptr<platform::Monitors> monitors;
  std::unique_ptr<platform::KeyState> keys;
  std::unique_ptr<platform::Clipboard> clipboard;
  std::unique_ptr<platform::Sleeper> sleeper;
};

}  // namespace sv::win32::test
