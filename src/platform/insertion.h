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

class InputSimulator {
 public:
  virtual ~InputSimulator() = default;  // releases any key still held
};

class Clipboard {
 public:
  virtual ~Clipboard() = default;
};

// Blocking sleeps; a fake advances a virtual clock instead.
class Sleeper {
 public:
  virtual ~Sleeper() = default;
  virtual void sleep(std::chrono::milliseconds d) = 0;
};

}  // namespace sv::platform
