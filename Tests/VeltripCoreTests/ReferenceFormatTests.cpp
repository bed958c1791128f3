/*
 * Checks the texts that are copied for a list of paths: paths, names, parents, Markdown links,
 * shell words and blocks of file facts. The formatters work on the strings alone, and the facts
 * for the info blocks are handed in as FileInfo values. The last test goes through
 * ReferenceCopyKind, which picks the formatter and calls the provider of facts when the kind needs
 * them.
 */
#include "VeltripCore/References/ReferenceCopyKind.h"
#include "VeltripCore/References/ReferenceFormat.h"

#include <gtest/gtest.h>

#include <limits>

namespace veltrip {
namespace {

TEST(ReferenceFormat, StripsParentsAndNamesPaths) {
    struct Case {
        std::string path, stripped, parent, name;
    };
    // The root survives stripping and is its own parent and name, so "//" gives "/" and not an
    // empty text. A path without a slash has no folder to name and stands for its own parent.
    const Case cases[] = {
        {"/", "/", "/", "/"},
        {"//", "/", "/", "/"},
        {"/a/b//", "/a/b", "/a", "b"},
        {"", "", "", ""},
        {"/Users/a/f.txt", "/Users/a/f.txt", "/Users/a", "f.txt"},
        {"/Users/", "/Users", "/", "Users"},
        {"/f", "/f", "/", "f"},
        {"notes.txt", "notes.txt", "notes.txt", "notes.txt"},
        {"/Volumes/Disk/", "/Volumes/Disk", "/Volumes", "Disk"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReferenceFormat::stripTrailingSlashes(c.path), c.stripped) << c.path;
        EXPECT_EQ(ReferenceFormat::parent(c.path), c.parent) << c.path;
        EXPECT_EQ(ReferenceFormat::name(c.path), c.name) << c.path;
    }
}

TEST(ReferenceFormat, HumanBytesPicksTheUnitBeforeRounding) {
    struct Case {
        std::int64_t count;
        std::string text;
    };
    // The unit is fixed before rounding: 1048575 is under 1 MB, so it stays in KB and 1023.999
    // rounds to "1024 KB". One decimal is kept unless it is zero: 1075 / 1024 is 1.0498 and gives
    // "1 KB", while 1076 / 1024 is 1.0508 and gives "1.1 KB". PB is the last unit, so larger
    // counts just grow, and a negative count stays in bytes.
    const Case cases[] = {
        {0, "0 bytes"},
        {1, "1 bytes"},
        {1023, "1023 bytes"},
        {1024, "1 KB"},
        {1075, "1 KB"},
        {1076, "1.1 KB"},
        {1536, "1.5 KB"},
        {1048575, "1024 KB"},
        {1048576, "1 MB"},
        {1572864, "1.5 MB"},
        {std::int64_t(1) << 40, "1 TB"},
        {std::int64_t(1) << 60, "1024 PB"},
        {std::numeric_limits<std::int64_t>::max(), "8192 PB"},
        {-5, "-5 bytes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReferenceFormat::humanBytes(c.count), c.text) << c.count;
}

TEST(ReferenceFormat, ListTextsAreOneItemPerLine) {
    const std::vector<std::string> paths = {"/Volumes/Disk/", "/", "file.txt"};
    // Paths are copied as given, trailing slash included, while names and parents are taken from
    // the stripped path.
    EXPECT_EQ(ReferenceFormat::paths(paths), "/Volumes/Disk/\n/\nfile.txt");
    EXPECT_EQ(ReferenceFormat::names(paths), "Disk\n/\nfile.txt");
    EXPECT_EQ(ReferenceFormat::parents({"/Volumes", "/", "/a/b/"}), "/\n/\n/a");
    // The formatters are held in one list of function pointers, so they must keep a common
    // signature.
    for (auto list : {ReferenceFormat::paths, ReferenceFormat::names, ReferenceFormat::parents,
                      ReferenceFormat::markdown, ReferenceFormat::shellQuoted})
        EXPECT_EQ(list({}), "");
}

TEST(ReferenceFormat, MarkdownLinksWorkForEveryName) {
    struct Case {
        std::string path, link;
    };
    // The label and the address are escaped by different rules: "[" becomes "\[" in the label and
    // %5B in the address. The address is encoded byte by byte, so "é" becomes %C3%A9. A folder's
    // trailing slash stays in the address but not in the label.
    const Case cases[] = {
        {"/Users/a/My [old].md", "[My \\[old\\].md](file:///Users/a/My%20%5Bold%5D.md)"},
        {"/", "[/](file:///)"},
        {"/Users/a/Folder/", "[Folder](file:///Users/a/Folder/)"},
        // A ")" would end the link early and a "\" would escape the next character of the label.
        {"/x/draft (v2).txt", "[draft (v2).txt](file:///x/draft%20%28v2%29.txt)"},
        {"/x/a\\b]", "[a\\\\b\\]](file:///x/a%5Cb%5D)"},
        {"/x/é#?%", "[é#?%](file:///x/%C3%A9%23%3F%25)"},
        {"/x/keep!$&'*+,-.:=@_~", "[keep!$&'*+,-.:=@_~](file:///x/keep!$&'*+,-.:=@_~)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReferenceFormat::markdown({c.path}), c.link) << c.path;
    EXPECT_EQ(ReferenceFormat::markdown({"/a", "/b c"}), "[a](file:///a)\n[b c](file:///b%20c)");
}

TEST(ReferenceFormat, ShellQuotingSurvivesSingleQuotes) {
    // Unlike the other lists, the quoted paths are joined by a space, so the result can be pasted
    // as the arguments of one command.
    EXPECT_EQ(ReferenceFormat::shellQuoted(std::vector<std::string>{"/tmp/a b", "/tmp/it's"}),
              "'/tmp/a b' '/tmp/it'\\''s'");
    EXPECT_EQ(ReferenceFormat::shellQuoted(std::vector<std::string>{"/plain"}), "'/plain'");
}

TEST(ReferenceFormat, InfoBlocksShowOnlyTheFactsGiven) {
    // The file has no item count, and the folder has neither size nor date; those lines are left
    // out, not shown empty.
    FileInfo file{"/x/f.txt", 2048, false, "today", std::nullopt};
    FileInfo folder{"/x", std::nullopt, true, std::nullopt, 3};
    EXPECT_EQ(ReferenceFormat::info({file, folder}),
              "f.txt\nKind: File\nPath: /x/f.txt\nSize: 2 KB\nModified: today"
              "\n\n"
              "x\nKind: Folder\nPath: /x\nItems: 3");
    EXPECT_EQ(ReferenceFormat::info({}), "");
}

TEST(ReferenceCopyKind, TextPicksTheFormatAndAsksForInfoOnlyWhenNeeded) {
    const std::vector<std::string> paths = {"/tmp/a b/", "/tmp/it's"};
    // Counts the calls so that the test can tell when the facts were really asked for.
    int infoCalls = 0;
    FileInfoProvider info = [&](const std::vector<std::string>& asked) {
        ++infoCalls;
        // The provider receives the whole list unchanged, trailing slash included, and not one
        // path at a time.
        EXPECT_EQ(asked, paths);
        std::vector<FileInfo> out;
        for (const auto& path : asked)
            out.push_back(FileInfo{path, 1, false, std::nullopt, std::nullopt});
        return out;
    };
    EXPECT_EQ(text(ReferenceCopyKind::path, paths, info), "/tmp/a b/\n/tmp/it's");
    EXPECT_EQ(text(ReferenceCopyKind::name, paths, info), "a b\nit's");
    EXPECT_EQ(text(ReferenceCopyKind::parent, paths, info), "/tmp\n/tmp");
    EXPECT_EQ(text(ReferenceCopyKind::markdown, paths, info),
              "[a b](file:///tmp/a%20b/)\n[it's](file:///tmp/it's)");
    EXPECT_EQ(text(ReferenceCopyKind::shell, paths, info), "'/tmp/a b/' '/tmp/it'\\''s'");
    // Five kinds have been formatted by now without a call to the provider.
    EXPECT_EQ(infoCalls, 0);
    EXPECT_EQ(text(ReferenceCopyKind::info, paths, info),
              "a b\nKind: File\nPath: /tmp/a b/\nSize: 1 bytes\n\nit's\nKind: File\nPath: /tmp/it's\nSize: 1 "
              "bytes");
    // One call serves both paths.
    EXPECT_EQ(infoCalls, 1);
}

} // namespace
} // namespace veltrip
