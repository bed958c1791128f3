#include "VeltripCore/Archives/Archives.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

TEST(Archives, IsExtractableZip) {
    struct Case {
        std::vector<std::string> paths;
        bool expected;
    };
    const Case cases[] = {
        {{}, false},
        {{"/a/one.zip", "/a/two.zip"}, false},
        {{"/a/archive.zip.txt"}, false},
        {{"/a/.zip"}, false},
        {{"/a/.hidden.zip"}, false},
        {{"/a/Archive.Zip"}, true},
        {{"/a/Photos.ZIP"}, true},
        {{" /a/b.zip/ \n"}, true},
        {{"b.zip"}, true},
        {{"/"}, false},
        {{"/a/zip"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Archives::isExtractableZip(c.paths), c.expected) << ::testing::PrintToString(c.paths);
}

} // namespace
} // namespace veltrip
