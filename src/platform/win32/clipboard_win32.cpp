#include "platform/win32/clipboard_win32.h"

#include <cstring>
#include <thread>

#include "platform/win32/dib.h"
#include "platform/win32/window_thread.h"

namespace sv::win32 {

namespace {

// Another program (a clipboard manager, a remote desktop client) may hold the clipboard open
// for a moment; OpenClipboard does not wait for it.
constexpr int kOpenAttempts = 50;
constexpr auto kOpenRetry = std::chrono::milliseconds(10);

const char* const kStopped = "The clipboard service has stopped";

// Copies the bytes into memory that the clipboard takes over.
Status put(UINT format, const void* data, size_t size) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  if (memory == nullptr) return error("Not enough memory for the clipboard: " + systemErrorText(GetLastError()));
  void* target = GlobalLock(memory);
  std::memcpy(target, data, size);
  GlobalUnlock(memory);
  if (SetClipboardData(format, memory) == nullptr) {
    const DWORD code = GetLastError();
    GlobalFree(memory);
    return error("Could not write to the clipboard: " + systemErrorText(code));
  }
  return {};
}

// The bytes of a format on the open clipboard; none when it holds no such format.
std::optional<std::vector<uint8_t>> take(UINT format) {
  HANDLE data = GetClipboardData(format);
  if (data == nullptr) return std::nullopt;
  const void* bytes = GlobalLock(data);
  if (bytes == nullptr) return std::nullopt;
  const auto* begin = static_cast<const uint8_t*>(bytes);
  std::vector<uint8_t> out(begin, begin + GlobalSize(data));
  GlobalUnlock(data);
  return out;
}

Status empty() {
  if (!EmptyClipboard()) return error("Could not empty the clipboard: " + systemErrorText(GetLastError()));
  return {};
}

}  // namespace

Win32Clipboard::Win32Clipboard(std::unique_ptr<WindowThread> thread) : thread_(std::move(thread)) {}

Win32Clipboard::~Win32Clipboard() = default;

std::unique_ptr<Win32Clipboard> Win32Clipboard::open() {
  std::unique_ptr<WindowThread> thread = WindowThread::start(nullptr);
  if (thread == nullptr) return nullptr;
  return std::unique_ptr<Win32Clipboard>(new Win32Clipboard(std::move(thread)));
}

Status Win32Clipboard::withClipboard(const std::function<Status()>& work) {
  Status result = error(kStopped);
  thread_->run([&] {
    bool opened = false;
    for (int i = 0; i < kOpenAttempts && !opened; ++i) {
      opened = OpenClipboard(thread_->window()) != FALSE;
      if (!opened) std::this_thread::sleep_for(kOpenRetry);
    }
    if (!opened) {
      result = error("The clipboard is in use by another program: " + systemErrorText(GetLastError()));
      return;
    }
    result = work();
    CloseClipboard();
  });
  return result;
}

Result<std::string> Win32Clipboard::readText() {
  std::wstring units;
  Status s = withClipboard([&]() -> Status {
    std::optional<std::vector<uint8_t>> bytes = take(CF_UNICODETEXT);
    if (!bytes) return error("The clipboard holds no text");
    units.resize(bytes->size() / 2);
    std::memcpy(units.data(), bytes->data(), units.size() * 2);
    return {};
  });
  if (!s) return error(s.error());
  // The text ends at its terminating zero; the memory block may be larger.
  if (size_t end = units.find(L'\0'); end != std::wstring::npos) units.resize(end);
  return toUtf8(units);
}

Result<platform::ClipboardImage> Win32Clipboard::readImage() {
  std::optional<std::vector<uint8_t>> dib;
  Status s = withClipboard([&]() -> Status {
    // Windows makes either form from the other; a program may have put only the older one.
    dib = take(CF_DIBV5);
    if (!dib) dib = take(CF_DIB);
    if (!dib) return error("The clipboard holds no image");
    return {};
  });
  if (!s) return error(s.error());
  return decodeDib(*dib);
}

Status Win32Clipboard::writeText(const std::string& utf8) {
  const std::optional<std::wstring> units = toUtf16(utf8);
  if (!units) return error("The text for the clipboard is not valid UTF-8");
  return withClipboard([&]() -> Status {
    if (Status s = empty(); !s) return s;
    return put(CF_UNICODETEXT, units->c_str(), (units->size() + 1) * sizeof(wchar_t));
  });
}

Status Win32Clipboard::writeImage(const platform::ClipboardImage& image) {
  Result<std::vector<uint8_t>> dib = encodeDibV5(image);
  if (!dib) return error(dib.error());
  return withClipboard([&]() -> Status {
    if (Status s = empty(); !s) return s;
    return put(CF_DIBV5, dib->data(), dib->size());
  });
}

Status Win32Clipboard::clear() {
  return withClipboard([] { return empty(); });
}

}  // namespace sv::win32
