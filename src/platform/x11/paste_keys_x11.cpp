/*
 * Tells which keystroke pastes into a window from its WM_CLASS. focusedWindowClass starts at the
 * window with the input focus and climbs towards the root until a class turns up; failing that, it
 * does the same from the window manager's active window. pasteKeyOf looks a class name up in the
 * table of terminals.
 */
#include "platform/x11/paste_keys_x11.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <array>
#include <cctype>
#include <climits>

#include "platform/x11/x11_base.h"

namespace sv::x11 {

namespace {

// A klass with a capital letter would never match, since pasteKeyOf lowers only the name it is
// given.
struct Entry {
  std::string_view klass;  // res_class in lower case
  PasteKey key;
};

// Kept in step with docs/paste-keys.md.
constexpr std::array<Entry, 18> kTerminals = {{
    {"lxterminal", PasteKey::ControlShiftV},
    {"xfce4-terminal", PasteKey::ControlShiftV},
    {"gnome-terminal", PasteKey::ControlShiftV},
    {"mate-terminal", PasteKey::ControlShiftV},
    {"sakura", PasteKey::ControlShiftV},
    {"terminator", PasteKey::ControlShiftV},
    {"tilix", PasteKey::ControlShiftV},
    {"konsole", PasteKey::ControlShiftV},
    {"qterminal", PasteKey::ControlShiftV},
    {"kitty", PasteKey::ControlShiftV},
    {"alacritty", PasteKey::ControlShiftV},
    {"terminology", PasteKey::ControlShiftV},
    {"guake", PasteKey::ControlShiftV},
    {"tilda", PasteKey::ControlShiftV},
    {"xterm", PasteKey::Neither},
    {"uxterm", PasteKey::Neither},
    {"urxvt", PasteKey::Neither},
    {"rxvt", PasteKey::Neither},
}};

// None stands both for a window without a class and for one that has gone; the trap keeps the
// latter from ending the program.
std::optional<WindowClass> classOf(::Display* dpy, ::Window w) {
  ErrorTrap trap(dpy);
  XClassHint hint{};
  const bool has = XGetClassHint(dpy, w, &hint) != 0;
  std::optional<WindowClass> out;
  if (has) out = WindowClass{hint.res_name != nullptr ? hint.res_name : "", hint.res_class != nullptr ? hint.res_class : ""};
  // Xlib allocated both strings; they are freed only after the copy above, and also when an error
  // is reported below.
  if (hint.res_name != nullptr) XFree(hint.res_name);
  if (hint.res_class != nullptr) XFree(hint.res_class);
  if (trap.finish()) return std::nullopt;
  return out;
}

// The window itself or its nearest ancestor below the root that carries a WM_CLASS: toolkits
// give the focus to a child of the client window.
std::optional<WindowClass> classUpwards(::Display* dpy, ::Window w) {
  const ::Window root = DefaultRootWindow(dpy);
  while (w != None && w != root) {
    if (std::optional<WindowClass> found = classOf(dpy, w)) return found;
    ErrorTrap trap(dpy);
    ::Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    const bool ok = XQueryTree(dpy, w, &rootReturn, &parent, &children, &n) != 0;
    // Only the parent is wanted, but Xlib allocates the child list too.
    if (children != nullptr) XFree(children);
    if (trap.finish() || !ok) return std::nullopt;
    w = parent;
  }
  return std::nullopt;
}

}  // namespace

PasteKey pasteKeyOf(std::string_view resClass) {
  std::string lower(resClass);
  // std::tolower is undefined for negative values, which a plain char above 0x7F can be.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const Entry& e : kTerminals) {
    // The whole name must match: "XTerm" becomes "xterm" and gives Neither, while a longer name
    // that merely contains it falls through to Control+V.
    if (e.klass == lower) return e.key;
  }
  return PasteKey::ControlV;
}

std::optional<WindowClass> focusedWindowClass(::Display* dpy) {
  ::Window focus = None;
  int revert = 0;
  XGetInputFocus(dpy, &focus, &revert);
  // PointerRoot is a marker for focus that follows the pointer, not a window that could be
  // queried.
  if (focus != None && focus != PointerRoot) {
    if (std::optional<WindowClass> found = classUpwards(dpy, focus)) return found;
  }
  ErrorTrap trap(dpy);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom active = XInternAtom(dpy, kNetActiveWindow, False);
  XGetWindowProperty(dpy, DefaultRootWindow(dpy), active, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                     &data);
  ::Window window = None;
  // An item of format 32 arrives as a long, which has the size of Window, so it can be read as one
  // directly.
  if (data != nullptr && type == XA_WINDOW && format == 32 && count == 1) window = *reinterpret_cast<::Window*>(data);
  if (data != nullptr) XFree(data);
  // The trap is finished before classUpwards sets traps of its own.
  if (trap.finish() || window == None) return std::nullopt;
  return classUpwards(dpy, window);
}

}  // namespace sv::x11
