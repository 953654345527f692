/* Writes a rectangle of the screen as the desktop shows it (after the compositor) to standard
 * output as a binary PPM image: screen_image X Y WIDTH HEIGHT. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

static int shift_of(unsigned long mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    s++;
  }
  return s;
}

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: screen_image X Y WIDTH HEIGHT\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "screen_image: cannot open the display\n");
    return 1;
  }
  const int x = atoi(argv[1]), y = atoi(argv[2]);
  const unsigned w = (unsigned)atoi(argv[3]), h = (unsigned)atoi(argv[4]);
  XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), x, y, w, h, AllPlanes, ZPixmap);
  if (!image) {
    fprintf(stderr, "screen_image: the rectangle cannot be read\n");
    return 1;
  }
  const int rs = shift_of(image->red_mask), gs = shift_of(image->green_mask), bs = shift_of(image->blue_mask);
  printf("P6\n%u %u\n255\n", w, h);
  for (unsigned row = 0; row < h; row++) {
    for (unsigned col = 0; col < w; col++) {
      const unsigned long p = XGetPixel(image, (int)col, (int)row);
      putchar((int)((p & image->red_mask) >> rs));
      putchar((int)((p & image->green_mask) >> gs));
      putchar((int)((p & image->blue_mask) >> bs));
    }
  }
  XDestroyImage(image);
  XCloseDisplay(dpy);
  return 0;
}
