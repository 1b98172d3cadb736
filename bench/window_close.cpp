// The close for the close benchmark (close-bench.mjs): waits until a
// top-level window named by its argument is shown on the display in DISPLAY
// and says "shown", then on a line "close" on its input asks that window to
// close as a window manager does (WM_DELETE_WINDOW) and says "sent <ns>",
// and once the window has left the screen (unmapped or destroyed) "gone
// <ns>"; <ns> is the monotonic clock's reading, the one Node's
// process.hrtime reads.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>

#include <cstdint>
#include <iostream>
#include <string>

namespace {

std::uint64_t now_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(ts.tv_nsec);
}

// The first mapped window under `parent` whose name is `title`, or 0.
Window find_named(Display* display, Window parent, const std::string& title) {
  Window root_return = 0;
  Window parent_return = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, parent, &root_return, &parent_return, &children, &count) == 0) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    XWindowAttributes attributes{};
    char* name = nullptr;
    if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
        XFetchName(display, children[i], &name) != 0 && name != nullptr) {
      if (title == name) found = children[i];
      XFree(name);
    }
    if (found == 0) found = find_named(display, children[i], title);
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: window-close <window title>\n";
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::cerr << "window-close: no display\n";
    return 1;
  }
  const std::string title = argv[1];
  Window window = 0;
  while ((window = find_named(display, DefaultRootWindow(display), title)) == 0) {
    const timespec pause{0, 10'000'000};
    nanosleep(&pause, nullptr);
  }
  XSelectInput(display, window, StructureNotifyMask);
  XSync(display, False);
  std::cout << "shown" << std::endl;

  std::string line;
  if (!std::getline(std::cin, line) || line != "close") return 0;
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = window;
  message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  message.xclient.format = 32;
  message.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  message.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &message);
  XFlush(display);
  std::cout << "sent " << now_ns() << std::endl;
  for (;;) {
    XEvent event{};
    XNextEvent(display, &event);
    if (event.type == UnmapNotify || event.type == DestroyNotify) break;
  }
  std::cout << "gone " << now_ns() << std::endl;
  XCloseDisplay(display);
  return 0;
}
