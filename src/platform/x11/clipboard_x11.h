#pragma once
// The X11 CLIPBOARD selection. Writing makes this program the selection's owner: a thread
// with its own connection serves the content to every program that pastes (text as
// UTF8_STRING, text/plain;charset=utf-8 and STRING; images as image/png), large content in
// increments, several targets at once through MULTIPLE. Reading asks the current owner on a
// second connection and gives up after a time limit, so a hung owner cannot block the caller.
// No X11 header here: Xlib's Status macro would clash with the program's Status.

#include <chrono>
#include <memory>
#include <string>

#include "common/result.h"
#include "platform/insertion.h"

namespace sv::x11 {

class X11Clipboard : public platform::Clipboard {
 public:
  // How long a read waits for the owner's answer.
  static constexpr std::chrono::milliseconds kReadTimeout{1000};

  // Null when the display cannot be opened.
  static std::unique_ptr<X11Clipboard> open(const char* displayName = nullptr);
  ~X11Clipboard() override;

  Result<std::string> readText() override;
  Result<platform::ClipboardImage> readImage() override;
  sv::Status writeText(const std::string& utf8) override;
  sv::Status writeImage(const platform::ClipboardImage& image) override;
  sv::Status clear() override;
  void awaitFetch(std::chrono::milliseconds limit) override;
  // The ICCCM hand-over: asks the owner of CLIPBOARD_MANAGER to save our targets (SAVE_TARGETS)
  // and waits for its answer while the serving thread hands it the content.
  Result<bool> handOver(std::chrono::milliseconds limit) override;

  struct Impl;

 private:
  explicit X11Clipboard(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace sv::x11
