/* A second X client for the shortcut tests. "probe MODS KEYSYM" prints "taken" when another client
 * grabs the combination on the root window and "free" when not (its own trial grab is released at
 * once); "hold MODS KEYSYM" grabs it and prints "held" (or "taken"), then keeps it until its
 * standard input ends. MODS: "none" or names joined by "+": ctrl, shift, alt (Mod1), num (Mod2, Num
 * Lock on). */
#include <X11/Xlib.h>
#include <stdio.h>
#include <string.h>

static int lastError;

static int onError(Display* display, XErrorEvent* event) {
  (void)display;
  lastError = event->error_code;
  return 0;
}

static int parseModifiers(const char* text, unsigned* mods) {
  char copy[128];
  *mods = 0;
  if (strcmp(text, "none") == 0) return 1;
  if (strlen(text) >= sizeof copy) return 0;
  strcpy(copy, text);
  for (char* part = strtok(copy, "+"); part; part = strtok(NULL, "+")) {
    if (strcmp(part, "ctrl") == 0) *mods |= ControlMask;
    else if (strcmp(part, "shift") == 0) *mods |= ShiftMask;
    else if (strcmp(part, "alt") == 0) *mods |= Mod1Mask;
    else if (strcmp(part, "num") == 0) *mods |= Mod2Mask;
    else return 0;
  }
  return 1;
}

int main(int argc, char** argv) {
  unsigned mods;
  if (argc != 4 || (strcmp(argv[1], "probe") != 0 && strcmp(argv[1], "hold") != 0) || !parseModifiers(argv[2], &mods)) {
    fprintf(stderr, "usage: grab_key probe|hold none|ctrl+shift+alt+num KEYSYM\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "grab_key: cannot open the display\n");
    return 2;
  }
  KeySym sym = XStringToKeysym(argv[3]);
  KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
  if (code == 0) {
    fprintf(stderr, "grab_key: no key for %s\n", argv[3]);
    return 2;
  }
  Window root = DefaultRootWindow(display);
  XSetErrorHandler(onError);
  XGrabKey(display, code, mods, root, False, GrabModeAsync, GrabModeAsync);
  XSync(display, False);
  int taken = lastError == BadAccess;
  if (lastError != 0 && !taken) {
    fprintf(stderr, "grab_key: X error %d\n", lastError);
    return 2;
  }
  if (strcmp(argv[1], "probe") == 0) {
    if (!taken) {
      XUngrabKey(display, code, mods, root);
      XSync(display, False);
    }
    puts(taken ? "taken" : "free");
    XCloseDisplay(display);
    return 0;
  }
  puts(taken ? "taken" : "held");
  fflush(stdout);
  if (taken) return 1;
  while (getchar() != EOF) {
  }
  XCloseDisplay(display);
  return 0;
}
