// Asks every window with the given title to close, as a window manager's
// close button does (WM_DELETE_WINDOW), so that the smoke test can end the
// program the way a student would. The whole tree is searched: a window
// manager puts each top-level window into a frame of its own. Prints the
// number of windows asked.
//
//   x11_close_window TITLE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>

namespace {

// A window may go away while the tree is walked (a splash closing as the main
// window comes): Xlib's default handler would end this program for that.
int ignore_x_error(Display *, XErrorEvent *)
{
    return 0;
}

bool has_title(Display *display, Window window, const char *title)
{
    char *name = nullptr;
    if (!XFetchName(display, window, &name) || !name)
        return false;
    const bool same = std::strcmp(name, title) == 0;
    XFree(name);
    return same;
}

void ask_to_close(Display *display, Window window)
{
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
}

// Asks the windows titled so below window (itself included); returns how many.
int close_titled(Display *display, Window window, const char *title)
{
    if (has_title(display, window, title)) {
        ask_to_close(display, window);
        return 1;
    }
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return 0;
    int asked = 0;
    for (unsigned int i = 0; i < count; ++i)
        asked += close_titled(display, children[i], title);
    if (children)
        XFree(children);
    return asked;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: x11_close_window TITLE\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x11_close_window: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignore_x_error);
    const int asked = close_titled(display, DefaultRootWindow(display), argv[1]);
    XFlush(display);
    XCloseDisplay(display);
    std::printf("%d\n", asked);
    return asked > 0 ? 0 : 1;
}
