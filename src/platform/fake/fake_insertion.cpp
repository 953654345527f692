/*
 * Plays the desktop, keyboard, clipboard and sleeper in memory, with the objects writing their
 * entries to the one log they are built on. An operation adds its entry first and only then
 * consults its state or its configured failure, so refused operations show in the log too. Window
 * queries answer from a map by handle, while activation takes effect later, through the foreground
 * query. Simulators come from a factory whose failure table and counters they use by reference, so
 * the factory has to outlive them.
 */
#include "platform/fake/fake_insertion.h"

#include <algorithm>

namespace sv::fake {

namespace {
std::string handleText(std::optional<WindowHandle> h) { return h ? std::to_string(*h) : std::string("none"); }

const char* keyName(InputKey key) {
  switch (key) {
    case InputKey::Shift: return "Shift";
    case InputKey::Return: return "Return";
    case InputKey::Control: return "Control";
  }
  return "?";
}
}  // namespace

// Only carriage return, line feed and tab are spelled out; other bytes, including UTF-8 sequences,
// pass through unchanged. A text of a, line feed, b gives "a\nb" on a single line, quotes
// included.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out + "\"";
}

void LoggingSleeper::sleep(std::chrono::milliseconds d) {
  log_.advance(d);
  log_.add("sleep " + std::to_string(d.count()));
}

// ---- windows

void LoggingDesktopWindows::add(WindowHandle handle, FakeWindow window) {
  order_.push_back(handle);
  windows_[handle] = std::move(window);
}

// Clears the foreground too when it was this window, so a later foreground query does not report
// it as still in front.
void LoggingDesktopWindows::close(WindowHandle handle) {
  order_.erase(std::remove(order_.begin(), order_.end(), handle), order_.end());
  windows_.erase(handle);
  if (foreground_ == handle) foreground_.reset();
}

// Completes an activation that was accepted earlier. While misses remain, each call uses one up
// and still returns the old window; the call that finds the count at zero makes the switch. With
// missesAfterActivation at 2, the first two calls return the old window and the third the new one.
std::optional<WindowHandle> LoggingDesktopWindows::foreground() {
  log_.add("foreground");
  if (pending_) {
    if (pendingMisses_ == 0) {
      foreground_ = pending_;
      pending_.reset();
    } else {
      --pendingMisses_;
    }
  }
  return foreground_;
}

std::optional<Rect> LoggingDesktopWindows::rect(WindowHandle window) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return std::nullopt;
  return it->second.rect;
}

std::vector<WindowHandle> LoggingDesktopWindows::topLevelWindows() { return order_; }

bool LoggingDesktopWindows::isWindow(WindowHandle window) {
  log_.add("isWindow " + std::to_string(window));
  return windows_.count(window) != 0;
}

bool LoggingDesktopWindows::isMinimized(WindowHandle window) {
  log_.add("isMinimized " + std::to_string(window));
  auto it = windows_.find(window);
  return it != windows_.end() && it->second.minimized;
}

bool LoggingDesktopWindows::isVisible(WindowHandle window) {
  log_.add("isVisible " + std::to_string(window));
  auto it = windows_.find(window);
  return it != windows_.end() && it->second.visible;
}

std::optional<WindowHandle> LoggingDesktopWindows::owner(WindowHandle window) {
  log_.add("owner " + std::to_string(window));
  auto it = windows_.find(window);
  return it == windows_.end() ? std::nullopt : it->second.owner;
}

bool LoggingDesktopWindows::isDesktopShell(WindowHandle window) {
  log_.add("isDesktopShell " + std::to_string(window));
  auto it = windows_.find(window);
  return it != windows_.end() && it->second.desktopShell;
}

// hasTitle set to false wins over both titles, and a set rawTitle wins over title. A window that
// is unknown gives none as well.
std::optional<std::string> LoggingDesktopWindows::title(WindowHandle window) {
  log_.add("title " + std::to_string(window));
  auto it = windows_.find(window);
  if (it == windows_.end() || !it->second.hasTitle) return std::nullopt;
  return it->second.rawTitle ? *it->second.rawTitle : it->second.title;
}

std::optional<int64_t> LoggingDesktopWindows::processId(WindowHandle window) {
  log_.add("processId " + std::to_string(window));
  auto it = windows_.find(window);
  return it == windows_.end() ? std::nullopt : it->second.pid;
}

std::optional<std::string> LoggingDesktopWindows::executablePath(int64_t pid) {
  log_.add("executablePath " + std::to_string(pid));
  auto it = executables_.find(pid);
  if (it == executables_.end()) return std::nullopt;
  return it->second;
}

void LoggingDesktopWindows::restore(WindowHandle window) {
  log_.add("restore " + std::to_string(window));
  // Looked up with find, because operator[] would create a window for an unknown handle.
  auto it = windows_.find(window);
  if (it != windows_.end()) it->second.minimized = false;
}

void LoggingDesktopWindows::raise(WindowHandle window) { log_.add("raise " + std::to_string(window)); }

// Does not change the foreground itself, but leaves the window pending for foreground() to
// deliver. The counter is raised before the comparison, so the first call is number 1 and
// honourActivation of 0 matches none. Calls for unknown windows count as well.
void LoggingDesktopWindows::activate(WindowHandle window, std::optional<WindowHandle> current) {
  log_.add("activate " + std::to_string(window) + " current " + handleText(current));
  ++activations_;
  if (activations_ == honourActivation && windows_.count(window) != 0) {
    pending_ = window;
    pendingMisses_ = missesAfterActivation;
  }
}

void LoggingDesktopWindows::tapUnusedKey() { log_.add("tap F24"); }

// ---- keyboard

Result<std::unique_ptr<platform::InputSimulator>> FakeInput::make() {
  log_.add("new simulator");
  // A failed creation is logged but not counted in created, and no simulator exists that could
  // later raise ended.
  if (createError) return error(*createError);
  ++created;
  return std::unique_ptr<platform::InputSimulator>(new FakeInputSimulator(*this));
}

FakeInputSimulator::~FakeInputSimulator() {
  ++owner_.ended;
  owner_.log_.add("end simulator");
}

// The full entry text is the key into the failure table, so a test must spell it exactly as
// logged, for example "press Shift". The lookup comes before the log call because that call moves
// the entry away.
Status FakeInputSimulator::record(std::string entry) {
  auto it = owner_.failures.find(entry);
  owner_.log_.add(std::move(entry));
  if (it != owner_.failures.end()) return error(it->second);
  return {};
}

Status FakeInputSimulator::typeText(const std::string& utf8) { return record("type " + quoted(utf8)); }
Status FakeInputSimulator::press(InputKey key) { return record(std::string("press ") + keyName(key)); }
Status FakeInputSimulator::release(InputKey key) { return record(std::string("release ") + keyName(key)); }
Status FakeInputSimulator::click(InputKey key) { return record(std::string("click ") + keyName(key)); }
Status FakeInputSimulator::clickCharacter(char32_t ch) {
  std::string name = ch < 0x80 ? std::string(1, static_cast<char>(ch)) : "U+" + std::to_string(uint32_t(ch));
  return record("click '" + name + "'");
}

// ---- clipboard

std::optional<std::string> FakeClipboard::failure(const std::string& op) const {
  auto it = failures.find(op);
  if (it == failures.end()) return std::nullopt;
  return it->second;
}

Result<std::string> FakeClipboard::readText() {
  log_.add("clipboard.readText");
  if (auto f = failure("readText")) return error(*f);
  // Matches only when the content holds a string, so an empty string still reads as text, while an
  // empty clipboard, an image or Other falls through to the error.
  if (const auto* text = std::get_if<std::string>(&content)) return *text;
  return error("the clipboard holds no text");
}

Result<ClipboardImage> FakeClipboard::readImage() {
  log_.add("clipboard.readImage");
  if (auto f = failure("readImage")) return error(*f);
  if (const auto* image = std::get_if<ClipboardImage>(&content)) return *image;
  return error("the clipboard holds no image");
}

Status FakeClipboard::writeText(const std::string& utf8) {
  log_.add("clipboard.writeText " + quoted(utf8));
  // A configured failure returns before the assignment, so the previous content survives a failed
  // write.
  if (auto f = failure("writeText")) return error(*f);
  content = utf8;
  return {};
}

Status FakeClipboard::writeImage(const ClipboardImage& image) {
  log_.add("clipboard.writeImage " + std::to_string(image.width) + "x" + std::to_string(image.height));
  if (auto f = failure("writeImage")) return error(*f);
  content = image;
  return {};
}

Status FakeClipboard::clear() {
  log_.add("clipboard.clear");
  if (auto f = failure("clear")) return error(*f);
  // The monostate alternative stands for an empty clipboard, which neither read accepts.
  content = std::monostate{};
  return {};
}

void FakeClipboard::awaitFetch(std::chrono::milliseconds limit) {
  log_.add("clipboard.awaitFetch " + std::to_string(limit.count()));
}

}  // namespace sv::fake
