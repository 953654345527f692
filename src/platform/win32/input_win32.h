#pragma once
// The keyboard input simulator on Windows: SendInput. Text goes as Unicode input
// (KEYEVENTF_UNICODE, one key down and up per UTF-16 code unit, so the keyboard layout and
// the lock keys cannot change it), a tab as the Tab key; the named keys go by virtual key.

#include <memory>
#include <set>

#include "platform/insertion.h"

namespace sv::win32 {

class Win32InputSimulator : public platform::InputSimulator {
 public:
  static Result<std::unique_ptr<platform::InputSimulator>> create();
  ~Win32InputSimulator() override;

  // A line is sent in one SendInput call: other input cannot land in its middle. Text that is
  // not valid UTF-8 is refused whole.
  Status typeText(const std::string& utf8) override;
  Status press(platform::InputKey key) override;
  Status release(platform::InputKey key) override;
  Status click(platform::InputKey key) override;
  // The key that types `ch` on the layout of the window in front (VkKeyScanExW); a Latin
  // letter the layout lacks goes by its letter key, as Windows names letter keys on every layout.
  Status clickCharacter(char32_t ch) override;

 private:
  Win32InputSimulator() = default;
  Status pressOrRelease(platform::InputKey key, bool up);
  std::set<unsigned short> held_;  // virtual keys pressed and not yet released
};

}  // namespace sv::win32
