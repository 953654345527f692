// A small X11 text window for the end-to-end tests, run as its own process: it records what it
// receives as text, the way a text editor would, from key presses (through the current keymap,
// in the keyboard group of each event) and from Ctrl+V (by fetching the clipboard as UTF-8).
// Return is recorded as "\n", Shift+Return as "\v".
//
//   test_window [TITLE]
//
// Prints "window <id>" once the window is mapped, then "text <hex of the UTF-8 text so far>" each
// time the text grows and "focus <0|1>" when the keyboard focus comes or goes. Ends on SIGTERM or
// when its standard input closes.

#include <cstdio>
#include <string>

#include "tests/common/x11_text_window.h"

using namespace sv::testkit;

int main(int argc, char** argv) {
  Display* dpy = openDisplayOrExit("test_window");
  const Window window = createTextWindow(dpy, {.title = argc > 1 ? argv[1] : "Sottovox test window",
                                               .resName = "sv-test-window",
                                               .resClass = "SvTestWindow"});
  Paster paster(dpy, window, "TEXT_WINDOW_PASTE");
  XMapWindow(dpy, window);
  XFlush(dpy);

  std::string text;
  bool mapped = false;
  serveUntilInputCloses(dpy, [&](XEvent& ev) {
    if (reportMapAndFocus(ev, window, mapped)) return;
    if (ev.type == KeyPress) {
      const KeySym sym = currentKeySym(dpy, ev.xkey);
      if ((ev.xkey.state & ControlMask) != 0) {
        if (sym == XK_v || sym == XK_V) paster.request(ev.xkey.time);
      } else if (const std::string typed = typedText(sym, ev.xkey.state); !typed.empty()) {
        text += typed;
        reportHex("text", text);
      }
    } else if (ev.type == MappingNotify) {
      XRefreshKeyboardMapping(&ev.xmapping);
    } else if (ev.type == SelectionNotify && ev.xselection.property != None) {
      if (const Paster::Answer pasted = paster.take(); pasted.received) {
        text += pasted.text;
        reportHex("text", text);
      }
    }
  });
  XDestroyWindow(dpy, window);
  XCloseDisplay(dpy);
  return 0;
}
