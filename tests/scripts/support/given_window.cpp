// A window of another client, for the tests that hand Halvo a window to draw into: it opens an
// X window that draws nothing itself, prints its ID, and then obeys lines on standard input:
// "size W H" resizes it, "close" destroys it and ends. It ends too when its input ends.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  int width = 640, height = 480;
  if (argc == 3) {
    width = std::stoi(argv[1]);
    height = std::stoi(argv[2]);
  } else if (argc != 1) {
    std::cerr << "usage: given_window [WIDTH HEIGHT]\n";
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::cerr << "given_window: no X display\n";
    return 1;
  }
  // Grey, so that what Halvo paints and its black bars both differ from it; no background
  // repaint of its own after that (the owner draws nothing, as a screensaver's window).
  const int screen = DefaultScreen(display);
  const Window window =
      XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 0, 0, 0x808080);
  XStoreName(display, window, "given window");
  // The owner hears the keys and the pointer; it leaves the button presses, which only one
  // client may take, free, so that a client drawing in the window could take every event.
  XSelectInput(display, window, KeyPressMask | PointerMotionMask | StructureNotifyMask);
  XMapWindow(display, window);
  for (XEvent event;;) {
    XNextEvent(display, &event);
    if (event.type == MapNotify) break;
  }
  std::printf("0x%lx\n", window);
  std::fflush(stdout);
  for (std::string line; std::getline(std::cin, line);) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "size" && words >> width >> height) {
      XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
      XSync(display, False);
    } else if (command == "close") {
      break;
    }
  }
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  return 0;
}
