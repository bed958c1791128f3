#include "VeltripCore/Archives/Archives.h"
#include "VeltripCore/Archives/ExtractedItemCheck.h"

#include "TempHome.h"

#include <filesystem>

namespace veltrip {
namespace {

using Archives::ZipEntry;
using Archives::ZipEntryDetail;

// CRC-32 of "abc", as zip records it.
constexpr std::uint32_t abcCrc = 0x352441c2;

struct Case {
    std::string name;
    std::vector<ZipEntryDetail> listing;
    bool whole;
};

class ExtractedItemCheckTest : public testing::TempHome {};

// The entries as the listing gives them: the directory's names, with its facts.
std::vector<ZipEntry> listed(const std::vector<ZipEntryDetail>& details) {
    std::vector<std::string> names;
    for (const auto& detail : details)
        names.push_back(detail.name);
    return Archives::zipEntries(names, details);
}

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
        EXPECT_EQ(ExtractedItemCheck::isComplete(path("tmp"), "Photos", listed(c.listing)), c.whole);
    }
    // Judged where unzip writes each entry, not by the name the archive stores: a name unzip shows
    // through its Unicode Path field, and backslashes from an MS-DOS system.
    ZipEntryDetail unicode{"Fotos/a.txt", 3, abcCrc};
    unicode.hasUnicodePath = true;
    EXPECT_TRUE(ExtractedItemCheck::isComplete(path("tmp"), "Photos",
                                               Archives::zipEntries({"Photos/a.txt"}, std::vector{unicode})));
    ZipEntryDetail backslashed{"Photos\\a.txt", 3, abcCrc};
    backslashed.backslashesSeparate = true;
    EXPECT_TRUE(ExtractedItemCheck::isComplete(
        path("tmp"), "Photos", Archives::zipEntries({"Photos\\a.txt"}, std::vector{backslashed})));
    // Names alone say nothing of the content.
    EXPECT_FALSE(ExtractedItemCheck::isComplete(path("tmp"), "Photos",
                                                Archives::zipEntries({"Photos/a.txt"}, std::nullopt)));
}

} // namespace
} // namespace veltrip
