/* A window of one colour over the whole screen, the way a maximised program lies behind the
 * overlay: colour_window RRGGBB. It takes the keyboard focus when activated and ignores keys.
 * Prints "window <id>" once it is mapped; ends when its standard input closes. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: colour_window RRGGBB\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "colour_window: cannot open the display\n");
    return 1;
  }
  const int screen = DefaultScreen(dpy);
  const unsigned long rgb = strtoul(argv[1], NULL, 16);
  /* Multiplying by 257 spreads an 8-bit channel over X's 16-bit range, so 0xff becomes 65535 and 0
     stays 0. The argument ff8000 gives red 65535, green 32896 and blue 0. */
  XColor colour = {.red = (unsigned short)(((rgb >> 16) & 0xff) * 257),
                   .green = (unsigned short)(((rgb >> 8) & 0xff) * 257),
                   .blue = (unsigned short)((rgb & 0xff) * 257),
                   .flags = DoRed | DoGreen | DoBlue};
  /* On success the call fills in colour.pixel, which the window below takes as both border and
     background, so the server paints it without any drawing code here. */
  if (!XAllocColor(dpy, DefaultColormap(dpy, screen), &colour)) {
    fprintf(stderr, "colour_window: cannot allocate the colour %s\n", argv[1]);
    return 1;
  }
  const unsigned width = (unsigned)DisplayWidth(dpy, screen), height = (unsigned)DisplayHeight(dpy, screen);
  const Window window =
      XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 0, 0, width, height, 0, colour.pixel, colour.pixel);
  XStoreName(dpy, window, "Sottovox test colour window");
  XClassHint* cls = XAllocClassHint();
  cls->res_name = "sv-colour-window";
  cls->res_class = "SvColourWindow";
  XSetClassHint(dpy, window, cls);
  XFree(cls);
  XSizeHints* size = XAllocSizeHints();
  size->flags = USPosition | USSize;
  size->x = 0;
  size->y = 0;
  size->width = (int)width;
  size->height = (int)height;
  XSetWMNormalHints(dpy, window, size);
  XFree(size);
  XWMHints* hints = XAllocWMHints();
  hints->flags = InputHint;
  hints->input = True;
  XSetWMHints(dpy, window, hints);
  XFree(hints);
  /* The event mask has to be set before the window is mapped, or its MapNotify could pass unseen
     and the id would not be printed. */
  XSelectInput(dpy, window, StructureNotifyMask);
  XMapWindow(dpy, window);
  XFlush(dpy);

  struct pollfd fds[2] = {{.fd = ConnectionNumber(dpy), .events = POLLIN}, {.fd = STDIN_FILENO, .events = POLLIN}};
  int reported = 0;
  for (;;) {
    /* Xlib may already have read events from the socket into its own queue. They are drained
       first, because poll watches only the socket and would sleep while they wait. */
    while (XPending(dpy)) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      if (ev.type == MapNotify && !reported) {
        printf("window %lu\n", (unsigned long)window);
        fflush(stdout);
        reported = 1;
      }
    }
    if (poll(fds, 2, -1) < 0) break;
    /* Any condition on standard input leads to a read. Bytes that arrive are thrown away, and end
       of input or an error ends the loop. */
    if (fds[1].revents) {
      char buffer[64];
      if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) break;
    }
  }
  XDestroyWindow(dpy, window);
  XCloseDisplay(dpy);
  return 0;
}
