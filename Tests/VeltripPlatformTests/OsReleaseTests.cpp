#include "VeltripPlatform/OsRelease.h"

#include <gtest/gtest.h>

#include <vector>

namespace veltrip {
namespace {

TEST(OsRelease, ReadsNameAndVersionAsTheShellWould) {
    struct Case {
        std::string text;
        OsRelease expected;
    };
    const std::vector<Case> cases = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n",
         {"Debian GNU/Linux", "12"}},
        {"NAME=Fedora\nVERSION_ID=40", {"Fedora", "40"}},
        {"NAME='Arch Linux'\nBUILD_ID=rolling\n", {"Arch Linux", std::nullopt}},
        // Escapes inside double quotes, comments, blanks and CR LF line ends.
        {"# a comment\n\n  NAME=\"Say \\\"hi\\\" \\$x\"\r\nVERSION_ID=22.04\r\n", {"Say \"hi\" $x", "22.04"}},
        // Missing or empty values keep the defaults; keys that only start alike do not count.
        {"NAME=\nVERSION_ID=\"\"\nNAMED=x\n", {"Linux", std::nullopt}},
        {"", {"Linux", std::nullopt}},
        {"no equals sign here\nVERSION_ID=1", {"Linux", "1"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OsRelease::parse(c.text), c.expected) << c.text;
}

TEST(OsRelease, TheRunningSystemHasAName) {
    EXPECT_FALSE(OsRelease::current().name.empty());
}

} // namespace
} // namespace veltrip
