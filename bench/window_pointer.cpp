// Clicks for the window benchmark: reads "x y" lines on its input and, for
// each, moves the pointer of the display in DISPLAY there and presses and
// releases the first button, through the XTEST extension, as a person's
// click; then writes "ok" once the display server has it.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <iostream>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::cerr << "window-pointer: no display\n";
    return 1;
  }
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
    std::cerr << "window-pointer: the display has no XTEST extension\n";
    return 1;
  }
  int x = 0, y = 0;
  while (std::cin >> x >> y) {
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    std::cout << "ok" << std::endl;
  }
  XCloseDisplay(display);
  return 0;
}
