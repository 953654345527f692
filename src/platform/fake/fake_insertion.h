#pragma once
// In-memory desktop windows, keyboard simulator, clipboard and sleeper for the tests of text
// insertion. Every call is written to one shared log, in order, and sleeps advance a
// virtual clock, so a test can compare the whole sequence an insertion made.

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/desktop.h"
#include "platform/insertion.h"

namespace sv::fake {

using platform::ClipboardImage;
using platform::InputKey;
using platform::Rect;
using platform::WindowHandle;

class InsertionLog {
 public:
  void add(std::string entry) { entries_.push_back(std::move(entry)); }
  const std::vector<std::string>& entries() const { return entries_; }
  void clear() { entries_.clear(); }
  std::chrono::milliseconds now() const { return now_; }
  void advance(std::chrono::milliseconds d) { now_ += d; }

 private:
  std::vector<std::string> entries_;
  std::chrono::milliseconds now_{0};
};

// A printable form of text for log entries: "\r", "\n" and "\t" spelled out.
std::string quoted(const std::string& text);

class LoggingSleeper : public platform::Sleeper {
 public:
  explicit LoggingSleeper(InsertionLog& log) : log_(log) {}
  // Logged as "sleep 20".
  void sleep(std::chrono::milliseconds d) override;

 private:
  InsertionLog& log_;
};

struct FakeWindow {
  std::string title;
  std::optional<std::string> rawTitle;  // when set, returned as is (may be broken UTF-8)
  bool hasTitle = true;
  std::optional<int64_t> pid;
  bool minimized = false;
  bool visible = true;
  std::optional<WindowHandle> owner;
  bool desktopShell = false;
  Rect rect{0, 0, 800, 600};
};

// Windows by handle, in stacking order (topmost first). Queries are logged as well as
// actions, except topLevelWindows() and rect(), which insertion never calls.
class LoggingDesktopWindows : public platform::DesktopWindows {
 public:
  explicit LoggingDesktopWindows(InsertionLog& log) : log_(log) {}

  // Adds a window below those already added.
  void add(WindowHandle handle, FakeWindow window);
  void close(WindowHandle handle);
  FakeWindow& at(WindowHandle handle) { return windows_.at(handle); }
  void setForeground(std::optional<WindowHandle> handle) { foreground_ = handle; }
  void setExecutable(int64_t pid, std::string path) { executables_[pid] = std::move(path); }

  // How activation behaves: the activation (1 = first, 2 = after the key tap) that the
  // desktop honours, 0 for none, and how many foreground checks still miss after it.
  int honourActivation = 1;
  int missesAfterActivation = 0;

  std::optional<WindowHandle> foreground() override;
  std::optional<Rect> rect(WindowHandle window) override;
  std::vector<WindowHandle> topLevelWindows() override;
  bool isWindow(WindowHandle window) override;
  bool isMinimized(WindowHandle window) override;
  bool isVisible(WindowHandle window) override;
  std::optional<WindowHandle> owner(WindowHandle window) override;
  bool isDesktopShell(WindowHandle window) override;
  std::optional<std::string> title(WindowHandle window) override;
  std::optional<int64_t> processId(WindowHandle window) override;
  std::optional<std::string> executablePath(int64_t pid) override;
  void restore(WindowHandle window) override;
  void raise(WindowHandle window) override;
  void activate(WindowHandle window, std::optional<WindowHandle> current) override;
  void tapUnusedKey() override;

 private:
  InsertionLog& log_;
  std::vector<WindowHandle> order_;
  std::map<WindowHandle, FakeWindow> windows_;
  std::map<int64_t, std::string> executables_;
  std::optional<WindowHandle> foreground_;
  int activations_ = 0;
  std::optional<WindowHandle> pending_;
  int pendingMisses_ = 0;
};

// Simulators made by one factory share its log and its failures.
class FakeInput {
 public:
  explicit FakeInput(InsertionLog& log) : log_(log) {}
  // Failures by log entry: an operation whose entry is a key here fails with the value.
  std::map<std::string, std::string> failures;
  // Set: creating a simulator fails with this text.
  std::optional<std::string> createError;
  // Number of simulators made and ended.
  int created = 0;
  int ended = 0;

  Result<std::unique_ptr<platform::InputSimulator>> make();

 private:
  friend class FakeInputSimulator;
  InsertionLog& log_;
};

// Entries: "type <quoted>", "press Shift", "release Control", "click Return", "click 'v'",
// "end simulator".
class FakeInputSimulator : public platform::InputSimulator {
 public:
  explicit FakeInputSimulator(FakeInput& owner) : owner_(owner) {}
  ~FakeInputSimulator() override;
  Status typeText(const std::string& utf8) override;
  Status press(InputKey key) override;
  Status release(InputKey key) override;
  Status click(InputKey key) override;
  Status clickCharacter(char32_t ch) override;

 private:
  Status record(std::string entry);
  FakeInput& owner_;
};

// Content: nothing, text, an image, or something else ("other": files and the like, which
// read neither as text nor as an image). Entries: "clipboard.readText", "clipboard.readImage",
// "clipboard.writeText <quoted>", "clipboard.writeImage WxH", "clipboard.clear",
// "clipboard.awaitFetch N".
class FakeClipboard : public platform::Clipboard {
 public:
  struct Other {
    friend bool operator==(const Other&, const Other&) = default;
  };
  using Content = std::variant<std::monostate, std::string, ClipboardImage, Other>;

  explicit FakeClipboard(InsertionLog& log) : log_(log) {}
  Content content;
  // Failures by operation name ("readText", "writeText", "writeImage", "clear", ...).
  std::map<std::string, std::string> failures;

  Result<std::string> readText() override;
  Result<ClipboardImage> readImage() override;
  Status writeText(const std::string& utf8) override;
  Status writeImage(const ClipboardImage& image) override;
  Status clear() override;
  void awaitFetch(std::chrono::milliseconds limit) override;

 private:
  std::optional<std::string> failure(const std::string& op) const;
  InsertionLog& log_;
};

}  // namespace sv::fake
