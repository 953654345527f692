#pragma once
// The key that pastes the clipboard in a window, told by its WM_CLASS: Control+V in most
// programs, Control+Shift+V in terminal emulators (Control+V is a control character there),
// none at all in terminals that paste the clipboard only with a key of their own.
// docs/paste-keys.md holds the table and how each entry was checked.

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <string_view>

namespace sv::x11 {

enum class PasteKey { ControlV, ControlShiftV, Neither };

struct WindowClass {
  std::string name;   // res_name, the instance
  std::string klass;  // res_class
};

// By the class, letter case aside; a class that is not listed pastes with Control+V.
PasteKey pasteKeyOf(std::string_view resClass);

// The WM_CLASS of the window that has the keyboard focus (or of its nearest ancestor that
// carries one), else of the window the window manager names active; none when neither is
// known.
std::optional<WindowClass> focusedWindowClass(::Display* dpy);

}  // namespace sv::x11
