/* Prints the window id of a selection's owner (0: none), such as CLIPBOARD or CLIPBOARD_MANAGER. */
#include <X11/Xlib.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: selection_owner SELECTION\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "selection_owner: cannot open the display\n");
    return 1;
  }
  printf("%lu\n", (unsigned long)XGetSelectionOwner(dpy, XInternAtom(dpy, argv[1], False)));
  XCloseDisplay(dpy);
  return 0;
}
