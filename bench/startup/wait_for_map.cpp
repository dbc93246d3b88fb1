// Starts a program and prints how many milliseconds passed until its first top-level window
// was mapped on the X display, then ends the program.
//
//     wait_for_map <program> [args...]   ->  "123.4"
//
// The yardstick of start-up time as a user sees it: from launch to a window on screen.
#include <X11/Xlib.h>

#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>

namespace {

using Clock = std::chrono::steady_clock;

// The first MapNotify of a window that is not override-redirect (not a menu or tooltip),
// or false after the timeout.
bool waitForMap(Display* display, std::chrono::seconds timeout) {
    const auto deadline = Clock::now() + timeout;
    const int fd = ConnectionNumber(display);
    while (Clock::now() < deadline) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect)
                return true;
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval wait{0, 100000};
        select(fd + 1, &readable, nullptr, nullptr, &wait);
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: wait_for_map <program> [args...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "wait_for_map: no X display\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        execvp(argv[1], argv + 1);
        std::_Exit(127);
    }
    const bool mapped = waitForMap(display, std::chrono::seconds(20));
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    if (!mapped) {
        std::fprintf(stderr, "wait_for_map: no window mapped\n");
        return 1;
    }
    std::printf("%.1f\n", ms);
    return 0;
}
