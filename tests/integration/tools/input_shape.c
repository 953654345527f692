/* Prints the number of rectangles of a window's input shape: 0 means clicks pass through it. */
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: input_shape WINDOW-ID\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "input_shape: cannot open the display\n");
    return 1;
  }
  int count = 0, ordering = 0;
  XRectangle* rects =
      XShapeGetRectangles(dpy, (Window)strtoul(argv[1], NULL, 0), ShapeInput, &count, &ordering);
  printf("%d\n", count);
  if (rects) XFree(rects);
  XCloseDisplay(dpy);
  return 0;
}
