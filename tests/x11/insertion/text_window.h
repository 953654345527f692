#pragma once
// A small X11 text window for the tests: records what it receives as text, the way a text
// editor would, from key presses (through the current keymap, in the keyboard group of each
// event) and from Ctrl+V (by fetching the clipboard as UTF-8). Return is recorded as "\n",
// Shift+Return as "\v". Runs its own connection and event thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct _XDisplay;
union _XEvent;

namespace sv::testkit {
class Paster;
}

namespace sv::x11::test {

struct TextWindowOptions {
  std::string title = "Sottovox test window";
  bool netWmName = true;         // false: only WM_NAME (Latin-1)
  const char* windowType = nullptr;  // e.g. "_NET_WM_WINDOW_TYPE_DOCK"
  unsigned long transientFor = 0;
  int x = 100, y = 100;
  const char* display = nullptr;  // $DISPLAY when null
  const char* resName = nullptr;  // WM_CLASS, none when null
  const char* resClass = nullptr;
  const char* clientMachine = nullptr;  // WM_CLIENT_MACHINE; this host when null
};

class TextWindow {
 public:
  explicit TextWindow(TextWindowOptions options = {});
  ~TextWindow();
  TextWindow(const TextWindow&) = delete;
  TextWindow& operator=(const TextWindow&) = delete;

  unsigned long id() const { return window_; }
  std::string text();
  // Forgets the text, the key events and the pastes received so far.
  void clear();
  // Waits until the text has at least `size` bytes (or the time is up); answers the text.
  std::string waitForText(size_t size, std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Whether the window has the keyboard focus.
  bool focused();
  // How many clipboard fetches the window made.
  int pastes();
  // Every key event received, as "+name" (press) or "-name" (release) of its symbol.
  std::vector<std::string> keys();
  void iconify();
  void destroy();

 private:
  void run();
  void onKey(const _XEvent& ev);

  _XDisplay* dpy_ = nullptr;
  unsigned long window_ = 0;
  std::unique_ptr<sv::testkit::Paster> paster_;  // the Ctrl+V fetch of the clipboard
  std::thread thread_;
  std::atomic<bool> stop_{false};
  int wake_[2] = {-1, -1};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string text_;
  std::vector<std::string> keys_;
  int pastes_ = 0;
  bool focused_ = false;
};

// Waits until `predicate` holds, checking every 10 ms, at most `limit`.
template <class Predicate>
bool eventually(Predicate predicate, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (predicate()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return predicate();
}

}  // namespace sv::x11::test
