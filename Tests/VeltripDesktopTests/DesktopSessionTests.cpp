/*
 * Runs a table of environments through DesktopSession and checks three results per row: whether
 * the session counts as Wayland, which Qt platform name is returned, and what QT_QPA_PLATFORM
 * holds afterwards. SessionEnvironment applies a row's variables when built and restores the
 * earlier ones when it goes out of scope, so rows do not affect each other. Environment variables
 * belong to the whole process, so the cases run one after another.
 */
#include "VeltripDesktop/DesktopSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace veltrip {
namespace {

// Sets the session's variables for one case and puts back what the process had.
class SessionEnvironment {
public:
    explicit SessionEnvironment(const std::map<std::string, std::optional<std::string>>& values) {
        for (const auto& [name, value] : values) {
            // Copied into a string at once, because the pointer from getenv may go stale when the
            // variable is next set.
            const char* before = std::getenv(name.c_str());
            saved_[name] = before ? std::optional<std::string>(before) : std::nullopt;
            set(name, value);
        }
    }
    ~SessionEnvironment() {
        for (const auto& [name, value] : saved_)
            set(name, value);
    }

private:
    static void set(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(DesktopSession, TellsAWaylandSessionAndStartsQtOnX11WhereThereIsOne) {
    using Env = std::map<std::string, std::optional<std::string>>;
    struct Case {
        const char* name;
        // An empty optional unsets the variable, while "" sets it to an empty value;
        // emptyWaylandDisplay needs that difference. Every row names all four variables, so
        // nothing leaks in from the desktop running the tests.
        Env env;
        bool wayland;
        std::string platform;
        std::optional<std::string> platformAfter;
    };
    const Case cases[] = {
        {"x11",
         {{"WAYLAND_DISPLAY", {}}, {"GDK_BACKEND", {}}, {"DISPLAY", ":1"}, {"QT_QPA_PLATFORM", {}}},
         false,
         "xcb",
         "xcb"},
        {"waylandWithXwayland",
         {{"WAYLAND_DISPLAY", "wayland-1"}, {"GDK_BACKEND", {}}, {"DISPLAY", ":1"}, {"QT_QPA_PLATFORM", {}}},
         true,
         "xcb",
         "xcb"},
        {"waylandAlone",
         {{"WAYLAND_DISPLAY", "wayland-1"}, {"GDK_BACKEND", {}}, {"DISPLAY", {}}, {"QT_QPA_PLATFORM", {}}},
         true,
         "",
         std::nullopt},
        {"userChoseWayland",
         {{"WAYLAND_DISPLAY", "wayland-1"},
          {"GDK_BACKEND", {}},
          {"DISPLAY", ":1"},
          {"QT_QPA_PLATFORM", "wayland"}},
         true,
         "",
         "wayland"},
        {"gtkToldToUseX11",
         {{"WAYLAND_DISPLAY", "wayland-1"},
          {"GDK_BACKEND", "x11"},
          {"DISPLAY", ":1"},
          {"QT_QPA_PLATFORM", {}}},
         false,
         "xcb",
         "xcb"},
        {"emptyWaylandDisplay",
         {{"WAYLAND_DISPLAY", ""}, {"GDK_BACKEND", {}}, {"DISPLAY", ":1"}, {"QT_QPA_PLATFORM", {}}},
         false,
         "xcb",
         "xcb"},
    };
    for (const auto& c : cases) {
        const SessionEnvironment environment(c.env);
        EXPECT_EQ(DesktopSession::isWayland(), c.wayland) << c.name;
        EXPECT_EQ(DesktopSession::chooseQtPlatform(), c.platform) << c.name;
        // Read only after chooseQtPlatform, which can write the variable itself: x11 goes from
        // unset to xcb, while waylandAlone stays unset.
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        EXPECT_EQ(platform ? std::optional<std::string>(platform) : std::nullopt, c.platformAfter) << c.name;
    }
}

} // namespace
} // namespace veltrip
