#include "VeltripCore/Foundation/FileURI.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

TEST(FileURI, DecodesLocalPathsByteForByte) {
    struct Case {
        std::string uri;
        std::optional<std::string> path;
    };
    const std::vector<Case> cases = {
        {"file:///home/u/a%20b.txt", "/home/u/a b.txt"},
        {"file:///home/u/NL/x%0Avictim.txt", "/home/u/NL/x\nvictim.txt"},
        {"file:///home/u/%FF.txt", "/home/u/\xff.txt"},
        {"file:///home/u/%c3%a9t%C3%A9", "/home/u/\xc3\xa9t\xc3\xa9"},
        {"FILE://localhost/srv", "/srv"},
        {"file:///", "/"},
        {"file:///a%25b", "/a%b"},
        // Not a local file, or not something a file name can be.
        {"sftp://host/srv", std::nullopt},
        {"file://host/srv", std::nullopt},
        {"file://localhostx/srv", std::nullopt},
        {"file:/srv", std::nullopt},
        {"/home/u/a.txt", std::nullopt},
        {"file:///a?b", std::nullopt},
        {"file:///a#b", std::nullopt},
        {"file:///a%2Fb", std::nullopt},
        {"file:///a%00b", std::nullopt},
        {"file:///a%4", std::nullopt},
        {"file:///a%zz", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileURI::localPath(c.uri), c.path) << c.uri;
}

} // namespace
} // namespace veltrip
