// tests/support/round_trip.cpp — what another X client pays while something else uses the display: the
// time of one round trip to the server (XNoOp then XSync), over many calls.
//
// round_trip [calls]: prints "mean_ms max_ms" for that many round trips (default 20000). A client that
// grabs the server makes every other client wait for the grab's end, which shows in both figures.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    long calls = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
    if (calls <= 0 || calls > 100000000) calls = 20000;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "round_trip: cannot open the X display\n");
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    double total = 0, longest = 0;
    for (long i = 0; i < calls; ++i) {
        const Clock::time_point start = Clock::now();
        XNoOp(display);
        XSync(display, False);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        total += ms;
        if (ms > longest) longest = ms;
    }
    std::printf("%.4f %.3f\n", total / (double)calls, longest);
    XCloseDisplay(display);
    return 0;
}
