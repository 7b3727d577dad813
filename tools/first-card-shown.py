#!/usr/bin/env python3
"""Starts a program and prints how long it took until its window showed the first note card.

    first-card-shown.py X Y program [arguments...]

Watches one pixel of the X screen at (X, Y), inside where the first card appears, from just before
the program is launched; the first time that pixel has the card's fill colour, the card is on
screen (an empty window, the loading view and the page behind the cards have other colours). Prints "shown-after-ms <ms>", then
ends the program with SIGTERM and waits for it. Reads the screen through libX11 only, so it runs
beside the program without disturbing it; one look takes well under a millisecond.
"""
import ctypes
import subprocess
import sys
import time

CARD = 0xF1F3F9  # Theme.surfaceContainerLow, a card's fill
TIMEOUT_S = 30

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
x11.XGetPixel.restype = ctypes.c_ulong
x11.XDestroyImage.argtypes = [ctypes.c_void_p]


def main():
    x, y = int(sys.argv[1]), int(sys.argv[2])
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("first-card-shown: no X display")
    root = x11.XDefaultRootWindow(display)

    def pixel():
        image = x11.XGetImage(display, root, x, y, 1, 1, 0xFFFFFFFF, 2)  # ZPixmap
        value = x11.XGetPixel(image, 0, 0) & 0xFFFFFF
        x11.XDestroyImage(image)
        return value

    started = time.monotonic()
    program = subprocess.Popen(sys.argv[3:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shown = None
    while time.monotonic() - started < TIMEOUT_S and program.poll() is None:
        value = pixel()
        if all(abs((value >> shift & 0xFF) - (CARD >> shift & 0xFF)) <= 2 for shift in (0, 8, 16)):
            shown = time.monotonic()
            break
        time.sleep(0.001)
    program.terminate()
    program.wait()
    if shown is None:
        sys.exit("first-card-shown: the card never appeared")
    print(f"shown-after-ms {(shown - started) * 1000:.1f}")


main()
