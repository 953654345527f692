#pragma once
// The Windows clipboard: text as CF_UNICODETEXT, images as CF_DIBV5 (read also from CF_DIB).
// Every operation runs on a thread of its own whose message-only window owns what we put on
// the clipboard, so the messages Windows sends to the owner are always answered.

#include <functional>
#include <memory>

#include "platform/insertion.h"

namespace sv::win32 {

class WindowThread;

class Win32Clipboard : public platform::Clipboard {
 public:
  // Null when the clipboard thread cannot be started.
  static std::unique_ptr<Win32Clipboard> open();
  ~Win32Clipboard() override;

  Result<std::string> readText() override;
  Result<platform::ClipboardImage> readImage() override;
  Status writeText(const std::string& utf8) override;
  Status writeImage(const platform::ClipboardImage& image) override;
  Status clear() override;
  // Windows keeps the written content itself and hands it to a pasting program at once:
  // nothing to wait for.
  void awaitFetch(std::chrono::milliseconds limit) override {}

 private:
  explicit Win32Clipboard(std::unique_ptr<WindowThread> thread);
  // Runs `work` with the clipboard open, on the clipboard thread.
  Status withClipboard(const std::function<Status()>& work);

  std::unique_ptr<WindowThread> thread_;
};

}  // namespace sv::win32
