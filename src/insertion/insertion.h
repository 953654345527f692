#pragma once
// Text insertion into the window the user works in, and information about top-level windows.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "shell/shell.h"

namespace sv::insertion {

struct WindowInfo {
  std::string exe;
  std::string title;
  int64_t hwnd = 0;
  friend bool operator==(const WindowInfo&, const WindowInfo&) = default;
};

// {"exe", "title", "hwnd"}, keys in that order; the one writer for every answer.
shell::json toJson(const WindowInfo& info);

Result<std::string> type_text(shell::App& app, const std::string& text, bool pressEnterAtEnd,
                              std::optional<std::string> method, std::optional<bool> softNewlines,
                              std::optional<int64_t> targetWindow);
std::optional<WindowInfo> foreground_app(shell::App& app);
// Enumeration callback of open_apps: appends the window when it qualifies; always true.
bool collect_open_window(shell::App& app, platform::WindowHandle window, std::vector<WindowInfo>& list);

// The steps of type_text, open for the tests.
// Brings the window to the front; true when it is in front at the end.
bool focus_target_window(platform::Platform& platform, platform::WindowHandle window);
// Pastes the normalised text with Ctrl+V and puts the earlier clipboard content back.
Status paste_via_clipboard(platform::Platform& platform, platform::InputSimulator& simulator,
                           const std::string& text);

}  // namespace sv::insertion
