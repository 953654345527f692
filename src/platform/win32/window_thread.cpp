/*
 * Runs work on one dedicated thread by sending it as a window message. `start` makes the thread
 * and waits until `loop` reports whether the window exists, `run` sends a pointer to the work, and
 * `procedure` calls it from inside the loop. `window_` is set on the new thread before `start`
 * returns, so later callers can use it.
 */
#include "platform/win32/window_thread.h"

#include <future>
#include <mutex>

namespace sv::win32 {

namespace {
constexpr UINT kRunWork = WM_APP + 1;
constexpr wchar_t kClassName[] = L"SottovoxServiceWindow";

// Registers the class once per process; later calls return the first result, and their `procedure`
// argument is not looked at.
bool registerClass(WNDPROC procedure) {
  static std::once_flag once;
  static bool registered = false;
  std::call_once(once, [procedure] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClassName;
    registered = RegisterClassExW(&wc) != 0;
  });
  return registered;
}
}  // namespace

std::unique_ptr<WindowThread> WindowThread::start(MessageHook hook) {
  if (!registerClass(&WindowThread::procedure)) return nullptr;
  std::unique_ptr<WindowThread> self(new WindowThread(std::move(hook)));
  std::promise<bool> ready;
  std::future<bool> made = ready.get_future();
  WindowThread* raw = self.get();
  self->thread_ = std::thread([raw, &ready] { raw->loop([&ready](bool ok) { ready.set_value(ok); }); });
  // Blocks until `loop` has reported, which also keeps `ready` alive while the thread refers to
  // it.
  if (!made.get()) {
    self->thread_.join();
    return nullptr;
  }
  return self;
}

void WindowThread::loop(std::function<void(bool)> started) {
  window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), this);
  if (window_ == nullptr) {
    started(false);
    return;
  }
  started(true);
  MSG msg;
  // Ends on WM_QUIT, which gives 0, and on an error, which gives -1.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

LRESULT CALLBACK WindowThread::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // The object that made the window, for the messages that follow.
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    // WM_NCCREATE arrives inside CreateWindowExW, so messages before it find no object and get the
    // default handling.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<WindowThread*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == kRunWork) {
    (*reinterpret_cast<const std::function<void()>*>(lParam))();
    return 1;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  if (self != nullptr && self->hook_ && self->hook_(message, wParam, lParam)) return 0;
  return DefWindowProcW(window, message, wParam, lParam);
}

bool WindowThread::run(const std::function<void()>& work) {
  bool ran = false;
  // `ran` is set after the work, so a send that reaches no window leaves it false.
  const std::function<void()> wrapped = [&] {
    work();
    ran = true;
  };
  // Sent, not posted: the caller waits, and a window that is gone answers at once.
  SendMessageW(window_, kRunWork, 0, reinterpret_cast<LPARAM>(&wrapped));
  return ran;
}

WindowThread::~WindowThread() {
  if (thread_.joinable()) {
    // DestroyWindow must be called on the thread that made the window. WM_DESTROY then posts the
    // quit message that lets the join return.
    run([this] { DestroyWindow(window_); });
    thread_.join();
  }
}

}  // namespace sv::win32
