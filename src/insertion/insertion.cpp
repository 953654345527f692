// Text insertion into the window the user works in, and information about top-level windows.
#include "insertion/insertion.h"

#include <array>
#include <string_view>
#include <variant>

#include "insertion/text.h"

namespace sv::insertion {

using namespace std::chrono_literals;
using platform::InputKey;
using platform::WindowHandle;

namespace {

// Longer titles are cut, as the window-text query of the desktop does with its buffer.
constexpr size_t kMaxTitleUnits = 511;
// Longer texts are pasted: typing them would take too long.
constexpr size_t kMaxTypedCodePoints = 280;
constexpr int kForegroundChecks = 15;
// A desktop layer that could not be started (no display) is missing from the platform.
constexpr const char* kNoClipboard = "the clipboard is not available on this desktop";
constexpr auto kForegroundCheckInterval = 20ms;
// A paste target fetches the clipboard when it handles Ctrl+V; this bounds the wait for it.
constexpr auto kPasteSettle = 450ms;
constexpr auto kPasteFetchLimit = 2000ms;
// Keys sent while the key of one of the program's shortcuts is down go astray (on X11 its grab
// takes the keyboard until the key comes up), and held modifier keys (the Ctrl and Alt of a
// shortcut) turn typed letters into shortcuts. Users start the next dictation while the last
// one is still inserted, holding the key for a whole sentence: the insertion waits that long
// for the keys to come up, then leaves the text on the clipboard as for a window that cannot
// come to the front (the page tells the user).
constexpr auto kHeldKeysLimit = 10s;
constexpr auto kHeldKeysPoll = 20ms;
constexpr std::array<platform::Key, 8> kModifierKeys = {
    platform::Key::ControlL, platform::Key::ControlR, platform::Key::ShiftL, platform::Key::ShiftR,
    platform::Key::AltL,     platform::Key::AltR,     platform::Key::SuperL, platform::Key::SuperR};

// Desktop-shell programs that are never offered as applications.
constexpr std::array<std::string_view, 5> kShellExecutables = {
    "explorer.exe", "textinputhost.exe", "systemsettings.exe", "shellexperiencehost.exe",
    "applicationframehost.exe"};

void bringWindowToFront(platform::DesktopWindows& windows, WindowHandle window) {
  const std::optional<WindowHandle> current = windows.foreground();
  windows.raise(window);
  windows.activate(window, current);
}

bool waitUntilForeground(platform::Platform& p, WindowHandle window) {
  for (int i = 0; i < kForegroundChecks; ++i) {
    if (p.windows->foreground() == window) return true;
    p.sleeper->sleep(kForegroundCheckInterval);
  }
  return false;
}

bool keysInTheWay(platform::Platform& p) {
  if (p.hotkeys != nullptr && p.hotkeys->shortcutKeyDown()) return true;
  if (p.keys == nullptr) return false;
  for (platform::Key key : kModifierKeys) {
    if (p.keys->isDown(key)) return true;
  }
  return false;
}

// Waits while keys are in the way; false once `waited` reached the limit.
bool awaitKeysUp(platform::Platform& p, std::chrono::milliseconds& waited) {
  while (keysInTheWay(p)) {
    if (waited >= kHeldKeysLimit) return false;
    p.sleeper->sleep(kHeldKeysPoll);
    waited += kHeldKeysPoll;
  }
  return true;
}

// No key in the way and the target (if any) in front; false: the text goes to the clipboard.
bool readyToInsert(platform::Platform& p, std::optional<int64_t> targetWindow) {
  std::chrono::milliseconds waited{0};
  while (true) {
    if (!awaitKeysUp(p, waited)) return false;
    if (targetWindow.value_or(0) != 0 && !focus_target_window(p, *targetWindow)) return false;
    if (!keysInTheWay(p)) return true;
    // A key went down while the window came to the front: once it is up, the window may have
    // lost the front again.
  }
}

using SavedClipboard = std::variant<std::monostate, std::string, platform::ClipboardImage>;

SavedClipboard saveClipboard(platform::Clipboard& clipboard) {
  if (auto text = clipboard.readText()) return std::move(text).value();
  if (auto image = clipboard.readImage()) return std::move(image).value();
  return std::monostate{};
}

void restoreClipboard(platform::Clipboard& clipboard, const SavedClipboard& saved) {
  Status ignored;
  if (const auto* text = std::get_if<std::string>(&saved)) ignored = clipboard.writeText(*text);
  else if (const auto* image = std::get_if<platform::ClipboardImage>(&saved)) ignored = clipboard.writeImage(*image);
  else ignored = clipboard.clear();
}

bool choosePaste(const std::optional<std::string>& method, bool softNewlines, const std::string& text) {
  if (method == "type") return false;
  if (method == "paste") return true;
  if (countCodePoints(text) > kMaxTypedCodePoints) return true;
  return softNewlines && text.find('\n') != std::string::npos;
}

// Keystroke failures are ignored: the answer never tells of a partial insertion.
void typeLines(platform::InputSimulator& sim, const std::string& text, bool softNewlines) {
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    Status ignored;
    if (!line.empty()) ignored = sim.typeText(line);
    if (end == std::string::npos) break;
    if (softNewlines) {
      ignored = sim.press(InputKey::Shift);
      ignored = sim.click(InputKey::Return);
      ignored = sim.release(InputKey::Shift);
    } else {
      ignored = sim.click(InputKey::Return);
    }
    start = end + 1;
  }
}

std::string readTitle(platform::DesktopWindows& windows, WindowHandle window) {
  const std::optional<std::string> title = windows.title(window);
  return title ? cutToUtf16Units(*title, kMaxTitleUnits) : std::string();
}

std::optional<std::string> readExe(platform::DesktopWindows& windows, int64_t pid) {
  const std::optional<std::string> path = windows.executablePath(pid);
  if (!path) return std::nullopt;
  // File names are bytes; the pages get valid UTF-8.
  return toValidUtf8(fileNameOf(*path));
}

}  // namespace

shell::json toJson(const WindowInfo& info) {
  shell::json j = shell::json::object();
  j["exe"] = info.exe;
  j["title"] = info.title;
  j["hwnd"] = info.hwnd;
  return j;
}

bool focus_target_window(platform::Platform& p, WindowHandle window) {
  if (p.windows == nullptr) return false;
  platform::DesktopWindows& windows = *p.windows;
  if (!windows.isWindow(window)) return false;
  if (windows.foreground() == window) return true;
  if (windows.isMinimized(window)) windows.restore(window);
  bringWindowToFront(windows, window);
  if (waitUntilForeground(p, window)) return true;
  windows.tapUnusedKey();
  bringWindowToFront(windows, window);
  if (waitUntilForeground(p, window)) {
    p.sleeper->sleep(80ms);
    return true;
  }
  return false;
}

Status paste_via_clipboard(platform::Platform& p, platform::InputSimulator& sim, const std::string& text) {
  if (p.clipboard == nullptr) return error(kNoClipboard);
  platform::Clipboard& clipboard = *p.clipboard;
  const SavedClipboard saved = saveClipboard(clipboard);
  if (Status written = clipboard.writeText(withCrLf(text)); !written) return written;
  p.sleeper->sleep(60ms);
  // A failed key leaves the text on the clipboard; the user's own content is put back
  // all the same, so a failed paste never loses it.
  if (Status pressed = sim.press(InputKey::Control); !pressed) {
    restoreClipboard(clipboard, saved);
    return pressed;
  }
  Status clicked = sim.clickCharacter(U'v');
  Status ignored = sim.release(InputKey::Control);
  if (!clicked) {
    restoreClipboard(clipboard, saved);
    return clicked;
  }
  p.sleeper->sleep(kPasteSettle);
  // The target fetches the pasted text asynchronously; putting the old content back first
  // would paste that instead.
  clipboard.awaitFetch(kPasteFetchLimit - kPasteSettle);
  restoreClipboard(clipboard, saved);
  return {};
}

Result<std::string> type_text(shell::App& app, const std::string& text, bool pressEnterAtEnd,
                              std::optional<std::string> method, std::optional<bool> softNewlinesArg,
                              std::optional<int64_t> targetWindow) {
  platform::Platform& p = app.platform();
  p.sleeper->sleep(200ms);
  const bool softNewlines = softNewlinesArg.value_or(false);

  if (!readyToInsert(p, targetWindow)) {
    // The window is gone or refuses the front, or the keys stay down: the user pastes the text
    // where it belongs.
    if (p.clipboard == nullptr) return error(kNoClipboard);
    if (Status written = p.clipboard->writeText(withCrLf(normalizeText(text))); !written) return error(written.error());
    return std::string("clipboard");
  }

  const std::string normalized = normalizeText(text);
  if (!p.newInputSimulator) return error("keyboard input is not available on this desktop");
  auto created = p.newInputSimulator();
  if (!created) return error(created.error());
  std::unique_ptr<platform::InputSimulator> sim = std::move(created).value();

  if (choosePaste(method, softNewlines, normalized)) {
    if (paste_via_clipboard(p, *sim, normalized)) {
      if (pressEnterAtEnd) Status ignored = sim->click(InputKey::Return);
      return std::string("paste");
    }
  }
  typeLines(*sim, normalized, softNewlines);
  if (pressEnterAtEnd) Status ignored = sim->click(InputKey::Return);
  return std::string("type");
}

std::optional<WindowInfo> foreground_app(shell::App& app) {
  if (app.platform().windows == nullptr) return std::nullopt;
  platform::DesktopWindows& windows = *app.platform().windows;
  const std::optional<WindowHandle> window = windows.foreground();
  if (!window) return std::nullopt;
  WindowInfo info;
  info.hwnd = *window;
  info.title = readTitle(windows, *window);
  if (const std::optional<int64_t> pid = windows.processId(*window)) {
    info.exe = readExe(windows, *pid).value_or(std::string());
  }
  return info;
}

bool collect_open_window(shell::App& app, WindowHandle window, std::vector<WindowInfo>& list) {
  platform::Platform& p = app.platform();
  if (p.windows == nullptr) return true;
  platform::DesktopWindows& windows = *p.windows;
  if (!windows.isVisible(window) || windows.owner(window)) return true;
  std::string title = readTitle(windows, window);
  if (title.empty()) return true;
  const std::optional<int64_t> pid = windows.processId(window);
  if (!pid) return true;
  const std::optional<std::string> exe = readExe(windows, *pid);
  if (!exe || exe->empty()) return true;
  if (*pid == p.ownPid) return true;
  for (std::string_view shellExe : kShellExecutables) {
    if (*exe == shellExe) return true;
  }
  if (windows.isDesktopShell(window)) return true;
  for (const WindowInfo& listed : list) {
    if (listed.exe == *exe) return true;
  }
  list.push_back(WindowInfo{*exe, std::move(title), window});
  return true;
}

}  // namespace sv::insertion
