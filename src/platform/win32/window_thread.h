#pragma once
// A thread of its own with a message-only window and a message loop. Windows delivers the
// messages of a window (hotkeys, clipboard ownership) to the thread that made it, so the
// services that need one run their system calls there; other threads hand work in and wait.

#include <functional>
#include <memory>
#include <thread>

#include "platform/win32/win32_base.h"

namespace sv::win32 {

class WindowThread {
 public:
  // Sees every message of the window before the default handling; true when it handled it.
  using MessageHook = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam)>;

  // Null when the thread or its window cannot be made.
  static std::unique_ptr<WindowThread> start(MessageHook hook);
  // Destroys the window, ends the loop and waits for the thread.
  ~WindowThread();
  WindowThread(const WindowThread&) = delete;
  WindowThread& operator=(const WindowThread&) = delete;

  HWND window() const { return window_; }
  // Runs `work` on the thread and waits for it; false when the thread has ended.
  bool run(const std::function<void()>& work);

 private:
  explicit WindowThread(MessageHook hook) : hook_(std::move(hook)) {}
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void loop(std::function<void(bool)> started);

  MessageHook hook_;
  HWND window_ = nullptr;
  std::thread thread_;
};

}  // namespace sv::win32
