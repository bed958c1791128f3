/*
 * Checks the two directions between file URIs and local paths. FileURI::localPath decodes a URI to
 * a path or refuses it with nullopt, and FileURI::fromPath percent-encodes a path. Each test walks
 * a table, and the second also feeds the encoded result back to the decoder. Paths are plain bytes
 * throughout, so names that are not valid UTF-8 count too.
 */
#include "VeltripCore/Foundation/FileURI.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

// One decoder serves the file manager's selection, the clipboard's file lists, drops and window
// locations: each caller's cases stand in this one table.
TEST(FileURI, DecodesLocalPathsByteForByte) {
    struct Case {
        std::string uri;
        // Holds nullopt where the decoder has to refuse the text.
        std::optional<std::string> path;
    };
    // Decoding happens once, so a%25b gives a%b. A trailing slash is dropped except for the root.
    // An encoded slash is refused because it would split a name in two, and %00 because no file
    // name can hold it. A raw newline is refused, while %0A is accepted. In new rows, mind that a
    // C++ \x escape swallows any hex digits that follow it.
    const std::vector<Case> cases = {
        {"file:///home/u/a%20b.txt", "/home/u/a b.txt"},
        {"file:///home/u/NL/x%0Avictim.txt", "/home/u/NL/x\nvictim.txt"},
        {"file:///home/u/%FF.txt", "/home/u/\xff.txt"},
        {"file:///home/u/%c3%a9t%C3%A9", "/home/u/\xc3\xa9t\xc3\xa9"},
        {"FILE://localhost/srv", "/srv"},
        {"FILE://LocalHost/tmp/a%C3%A9", "/tmp/a\xc3\xa9"},
        {"file:///", "/"},
        {"file:////", "/"},
        {"file:///a%25b", "/a%b"},
        {"file:///a%3Fb%23c", "/a?b#c"},
        {"file:///Users/me/My%20Folder/", "/Users/me/My Folder"},
        {"file:///tmp/a b", "/tmp/a b"},
        {"file:/srv", "/srv"},
        // Not a local file, or not something a file name can be.
        {"sftp://host/srv", std::nullopt},
        {"https://example.com/a", std::nullopt},
        {"file://host/srv", std::nullopt},
        {"file://server/share/x", std::nullopt},
        {"file://localhostx/srv", std::nullopt},
        {"file://", std::nullopt},
        {"file://localhost", std::nullopt},
        {"file:relative", std::nullopt},
        {"file:", std::nullopt},
        {"/home/u/a.txt", std::nullopt},
        {"no url at all", std::nullopt},
        {"", std::nullopt},
        {"file:///a?b", std::nullopt},
        {"file:///a#b", std::nullopt},
        {"file:/tmp/x?query#part", std::nullopt},
        {"file:///a%2Fb", std::nullopt},
        {"file:///a%2fb", std::nullopt},
        {"file:///a%00b", std::nullopt},
        {"file:///a%4", std::nullopt},
        {"file:///a%zz", std::nullopt},
        {"file:///tmp/a\nb", std::nullopt},
        {"file:///tmp/a\tb", std::nullopt},
        {"file:///tmp/a\x7f", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileURI::localPath(c.uri), c.path) << c.uri;
}

// A path's own percent sign must become %25, or decoding would read it as the start of an escape.
TEST(FileURI, EncodesAnyPathSoThatItDecodesToTheSameBytes) {
    // Path first, then its URI. Slashes and the characters ~ - _ . stay as they are; escapes use
    // capital hex digits.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/home/u/a b.txt", "file:///home/u/a%20b.txt"},
        {"/", "file:///"},
        {"/a%b?c#d", "file:///a%25b%3Fc%23d"},
        {"/home/u/\xff.txt", "file:///home/u/%FF.txt"},
        {"/t/\xc3\xa9~x-y_z.1", "file:///t/%C3%A9~x-y_z.1"},
        {"/NL/x\nvictim", "file:///NL/x%0Avictim"},
    };
    for (const auto& [path, uri] : cases) {
        EXPECT_EQ(FileURI::fromPath(path), uri);
        // The decoder drops a trailing slash, so a path such as /a/ would not survive this round
        // trip.
        EXPECT_EQ(FileURI::localPath(FileURI::fromPath(path)), path);
    }
}

} // namespace
} // namespace veltrip
