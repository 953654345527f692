// A text window for the insertion tests, run as its own process: it records what reaches it as
// text the way a text editor would, from key presses (translated through its copy of the keymap,
// reloaded after each change the server tells of, in the keyboard group of each event) and from
// Ctrl+V (by fetching the clipboard as UTF-8). Return is recorded as "\n", Shift+Return as "\v", Tab as "\t".
//
//   insert_target [TITLE]
//
// Standard output, one line each:
//   window <id>          once the window is mapped
//   text <hex>           the UTF-8 bytes that were just added to the text
//   paste <hex>          the UTF-8 bytes a Ctrl+V fetched (also reported as text)
//   paste-failed <why>   a Ctrl+V whose fetch gave no text
//   focus <0|1>          the keyboard focus came or went
// Ends on SIGTERM or when its standard input closes.

#include <cstdio>
#include <string>

#include "tests/common/x11_text_window.h"

using namespace sv::testkit;

namespace {

// The keymap as a client of the toolkits keeps it: loaded again at the first key event after
// the server told of a change, then used for every event up to the next change. Each key event
// is translated in its own keyboard group.
class Keymap {
 public:
  explicit Keymap(Display* dpy) : dpy_(dpy) {}
  ~Keymap() {
    if (desc_ != nullptr) XkbFreeKeyboard(desc_, 0, True);
  }
  void changed() { stale_ = true; }
  KeySym symbolOf(const XKeyEvent& ev) {
    if (stale_ || desc_ == nullptr) {
      if (desc_ != nullptr) XkbFreeKeyboard(desc_, 0, True);
      desc_ = XkbGetMap(dpy_, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
      stale_ = false;
    }
    KeySym sym = NoSymbol;
    unsigned int consumed = 0;
    if (desc_ != nullptr) XkbTranslateKeyCode(desc_, KeyCode(ev.keycode), ev.state, &consumed, &sym);
    return sym;
  }

 private:
  Display* dpy_;
  XkbDescPtr desc_ = nullptr;
  bool stale_ = true;
};

}  // namespace

int main(int argc, char** argv) {
  Display* dpy = openDisplayOrExit("insert_target");
  const Window window = createTextWindow(dpy, {.title = argc > 1 ? argv[1] : "Sottovox insert target",
                                               .x = 200,
                                               .y = 200,
                                               .resName = "insert-target",
                                               .resClass = "InsertTarget"});
  int xkbEvent = 0, xkbError = 0, xkbMajor = XkbMajorVersion, xkbMinor = XkbMinorVersion, xkbOpcode = 0;
  if (!XkbQueryExtension(dpy, &xkbOpcode, &xkbEvent, &xkbError, &xkbMajor, &xkbMinor)) {
    std::fprintf(stderr, "insert_target: the X server has no XKB\n");
    return 1;
  }
  XkbSelectEvents(dpy, XkbUseCoreKbd, XkbMapNotifyMask | XkbNewKeyboardNotifyMask,
                  XkbMapNotifyMask | XkbNewKeyboardNotifyMask);
  Keymap keymap(dpy);
  Paster paster(dpy, window, "INSERT_TARGET_PASTE");
  XMapWindow(dpy, window);
  XFlush(dpy);

  bool mapped = false;
  serveUntilInputCloses(dpy, [&](XEvent& ev) {
    if (reportMapAndFocus(ev, window, mapped)) return;
    if (ev.type == KeyPress) {
      const KeySym sym = keymap.symbolOf(ev.xkey);
      if ((ev.xkey.state & ControlMask) != 0) {
        if (sym == XK_v || sym == XK_V) paster.request(ev.xkey.time);
      } else if (const std::string text = typedText(sym, ev.xkey.state); !text.empty()) {
        reportHex("text", text);
      }
    } else if (ev.type == MappingNotify) {
      XRefreshKeyboardMapping(&ev.xmapping);
      keymap.changed();
    } else if (ev.type == xkbEvent) {
      keymap.changed();
    } else if (ev.type == SelectionNotify) {
      if (ev.xselection.property == None) {
        std::printf("paste-failed refused\n");
        std::fflush(stdout);
        return;
      }
      if (const Paster::Answer pasted = paster.take(); pasted.utf8) {
        reportHex("paste", pasted.text);
        reportHex("text", pasted.text);
      } else {
        std::printf("paste-failed type %s\n", pasted.type == None ? "None" : XGetAtomName(dpy, pasted.type));
        std::fflush(stdout);
      }
    }
  });
  XDestroyWindow(dpy, window);
  XCloseDisplay(dpy);
  return 0;
}
