#pragma once
// Keyboard input simulation, the clipboard and sleeping, as text insertion needs them.
// Owned and filled in by the text-insertion code; every operation may fail with a text.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/result.h"

namespace sv::platform {

// The named keys text insertion presses.
enum class InputKey { Shift, Return, Control };

class InputSimulator {
 public:
  virtual ~InputSimulator() = default;  // releases any key still held
  // Types Unicode text into the focused window through the current keyboard layout.
  virtual Status typeText(const std::string& utf8) = 0;
  virtual Status press(InputKey key) = 0;
  virtual Status release(InputKey key) = 0;
  // A press followed by a release.
  virtual Status click(InputKey key) = 0;
  // Presses and releases the key that types `ch` on the current layout.
  virtual Status clickCharacter(char32_t ch) = 0;
};

struct ClipboardImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
  friend bool operator==(const ClipboardImage&, const ClipboardImage&) = default;
};

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual Result<std::string> readText() = 0;
  virtual Result<ClipboardImage> readImage() = 0;
  // Each write replaces the whole content.
  virtual Status writeText(const std::string& utf8) = 0;
  virtual Status writeImage(const ClipboardImage& image) = 0;
  virtual Status clear() = 0;
  // Waits until another program has fetched the content written last, at most `limit`.
  // A paste is served asynchronously; replacing the content before the fetch pastes the new one.
  virtual void awaitFetch(std::chrono::milliseconds limit) = 0;
  // Hands the content this program still owns to the desktop's clipboard manager, so that it
  // outlives the program; waits at most `limit`. True when a manager took it; false when there
  // was nothing to hand over (another program owns the clipboard, or no manager runs).
  virtual Result<bool> handOver(std::chrono::milliseconds limit) { return false; }
};

// Blocking sleeps; a fake advances a virtual clock instead.
class Sleeper {
 public:
  virtual ~Sleeper() = default;
  virtual void sleep(std::chrono::milliseconds d) = 0;
};

}  // namespace sv::platform
