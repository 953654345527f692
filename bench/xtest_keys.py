# For the benchmarks' key presses: F8 sent through XTest on the display of $DISPLAY.
import ctypes
import time


class F8:
    def __init__(self):
        self._x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        self._xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
        self._x11.XOpenDisplay.restype = ctypes.c_void_p
        self._x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self._x11.XFlush.argtypes = [ctypes.c_void_p]
        self._xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self._dpy = self._x11.XOpenDisplay(None)
        if not self._dpy:
            raise SystemExit("no X display")
        self._keycode = self._x11.XKeysymToKeycode(self._dpy, 0xFFC5)

    def send(self, down):
        """Sends a press (down) or release of F8; answers the wall-clock millisecond it was sent at."""
        at = time.time() * 1000.0
        self._xtst.XTestFakeKeyEvent(self._dpy, self._keycode, 1 if down else 0, 0)
        self._x11.XFlush(self._dpy)
        return at
