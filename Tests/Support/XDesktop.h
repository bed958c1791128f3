#pragma once

#include <string>
#include <vector>

namespace veltrip::testing {

// An X11 desktop of the test's own: an Xvfb server and, when asked, the openbox window manager
// on it. Both end with the object.
class XDesktop {
public:
    struct Options {
        // Each an Xvfb screen, "WIDTHxHEIGHTxDEPTH".
        std::vector<std::string> screens = {"1280x800x24"};
        bool windowManager = true;
    };

    XDesktop() : XDesktop(Options{}) {}
    explicit XDesktop(const Options& options);
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    // ":N"; empty when the server did not start.
    const std::string& display() const { return display_; }
    // The server runs and, when one was asked for, the window manager has taken the screen.
    bool ready() const { return ready_; }

private:
    void start(const Options& options);

    int server_ = -1;
    int windowManager_ = -1;
    std::string display_;
    bool ready_ = false;
};

} // namespace veltrip::testing
