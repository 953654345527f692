# Part of bench/hotkey_page_latency.sh: presses and releases F8 50 times through XTest and
# prints the wall-clock millisecond of each press as a JSON list.
import ctypes
import json
import time

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

dpy = x11.XOpenDisplay(None)
f8 = x11.XKeysymToKeycode(dpy, 0xFFC5)
pressed = []
for _ in range(50):
    pressed.append(time.time() * 1000.0)
    xtst.XTestFakeKeyEvent(dpy, f8, 1, 0)
    x11.XFlush(dpy)
    time.sleep(0.05)
    xtst.XTestFakeKeyEvent(dpy, f8, 0, 0)
    x11.XFlush(dpy)
    # Past the pages' guard against a second press within 1000 ms.
    time.sleep(1.1)
print(json.dumps(pressed))
