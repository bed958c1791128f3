#include "VeltripCore/Archives/ExtractedItemCheck.h"

#include "TempHome.h"

#include <filesystem>

namespace veltrip {
namespace {

using Archives::ZipEntryDetail;

// CRC-32 of "abc", as zip records it.
constexpr std::uint32_t abcCrc = 0x352441c2;

struct Case {
    std::string name;
    std::vector<ZipEntryDetail> listing;
    bool whole;
};

class ExtractedItemCheckTest : public testing::TempHome {};

// Unzip wrote "Photos" (a folder holding a.txt with "abc") into the temporary folder; how whole it
// is depends on what the listing says it should hold.
TEST_F(ExtractedItemCheckTest, AnUnpackedItemIsWholeOnlyAsTheListingDescribesIt) {
    std::filesystem::create_directories(path("tmp/Photos"));
    writeFile(path("tmp/Photos/a.txt"), "abc");
    const ZipEntryDetail folder{"Photos/"};
    const ZipEntryDetail a{"Photos/a.txt", 3, abcCrc};
    const Case cases[] = {
        {"as listed", {folder, a}, true},
        {"the file alone listed", {a}, true},
        // A listing that could not be read says nothing: nothing in it is whole.
        {"nothing listed", {}, false},
        {"only other items listed", {{"Other/a.txt", 3, abcCrc}}, false},
        {"shorter than listed", {folder, {"Photos/a.txt", 4, abcCrc}}, false},
        {"other content than listed", {folder, {"Photos/a.txt", 3, abcCrc ^ 1}}, false},
        {"a listed file missing", {folder, a, {"Photos/b.txt", 3, abcCrc}}, false},
        {"a listed folder that is a file", {{"Photos/a.txt/"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExtractedItemCheck::isComplete(path("tmp"), "Photos", c.listing), c.whole);
    }
}

} // namespace
} // namespace veltrip
