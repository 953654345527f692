// Placeholder bodies until text insertion lands; replaced by the real ones.
#include "insertion/insertion.h"

namespace sv::insertion {
shell::json toJson(const WindowInfo& info) {
  shell::json j = shell::json::object();
  j["exe"] = info.exe;
  j["title"] = info.title;
  j["hwnd"] = info.hwnd;
  return j;
}
Result<std::string> type_text(shell::App&, const std::string&, bool, std::optional<std::string>, std::optional<bool>,
                              std::optional<int64_t>) {
  return error("not available yet");
}
std::optional<WindowInfo> foreground_app(shell::App&) { return std::nullopt; }
bool collect_open_window(shell::App&, platform::WindowHandle, std::vector<WindowInfo>&) { return true; }
}  // namespace sv::insertion
