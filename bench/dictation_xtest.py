# Part of bench/dictation_latency.sh: presses and releases F8 through XTest on command. Reads
# "down" or "up" lines on standard input and answers each with the wall-clock millisecond at which
# the key event was sent.
import ctypes
import sys
import time

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

dpy = x11.XOpenDisplay(None)
f8 = x11.XKeysymToKeycode(dpy, 0xFFC5)
for line in sys.stdin:
    down = line.strip() == "down"
    at = time.time() * 1000.0
    xtst.XTestFakeKeyEvent(dpy, f8, 1 if down else 0, 0)
    x11.XFlush(dpy)
    print(at, flush=True)
