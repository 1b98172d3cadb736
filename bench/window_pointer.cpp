// The pointer for the window benchmark: reads lines "click x y" and "move x
// y" on its input and, for each, moves the pointer of the display in DISPLAY
// there, and for a click presses and releases the first button, through the
// XTEST extension, as a person would; then writes "ok" once the display
// server has it.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <iostream>
#include <string>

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
  std::string what;
  int x = 0, y = 0;
  while (std::cin >> what >> x >> y) {
    if (what != "click" && what != "move") {
      std::cerr << "window-pointer: neither click nor move: " << what << '\n';
      return 1;
    }
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    if (what == "click") {
      XTestFakeButtonEvent(display, 1, True, CurrentTime);
      XTestFakeButtonEvent(display, 1, False, CurrentTime);
    }
    XSync(display, False);
    std::cout << "ok" << std::endl;
  }
  XCloseDisplay(display);
  return 0;
}
