#pragma once
// The keyboard simulator over XTest: Unicode text through the current layout, with spare
// keycodes for characters the layout lacks, and the named keys of text insertion. Keys are sent
// with the user's locks (Caps Lock, Num Lock) cleared for the moment and set again afterwards,
// and only once modifier keys others hold are up. With Control held, the character 'v' is the
// paste key of the window in front (docs/paste-keys.md): Ctrl+Shift+V in terminal emulators,
// refused where a terminal pastes with neither.
// No X11 header here: Xlib's Status macro would clash with the program's Status.

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "platform/insertion.h"

namespace sv::x11 {

class X11InputSimulator : public platform::InputSimulator {
 public:
  // Opens its own connection; fails with a text when there is no display or no XTest.
  static Result<std::unique_ptr<platform::InputSimulator>> create(const char* displayName = nullptr);
  ~X11InputSimulator() override;

  sv::Status typeText(const std::string& utf8) override;
  sv::Status press(platform::InputKey key) override;
  sv::Status release(platform::InputKey key) override;
  sv::Status click(platform::InputKey key) override;
  sv::Status clickCharacter(char32_t ch) override;

  struct Impl;

 private:
  explicit X11InputSimulator(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The characters typeText types for UTF-8 text. Lenient, since the text is typed whatever it
// holds: a well-formed sequence gives what it spells even when that is overlong, a surrogate or
// past U+10FFFF; each byte that starts no complete sequence gives U+FFFD.
std::vector<char32_t> codePointsToType(std::string_view utf8);

}  // namespace sv::x11
