/*
 * Compares the project's own reader of the shared MIME database with Qt's, using file names made
 * from the patterns installed on the machine. Each name is looked up on both sides, and the type
 * and the answer to "is it an image" must agree. Where no database is installed the test is
 * skipped.
 */
#include "VeltripPlatform/SharedMimeDatabase.h"

#include <QMimeDatabase>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

namespace veltrip {
namespace {

// A type also counts as an image when one of its ancestors is an image type, even if its own name
// starts differently.
bool isImageType(const std::string& type, const std::vector<std::string>& ancestors) {
    if (type.starts_with("image/"))
        return true;
    for (const auto& ancestor : ancestors) {
        if (ancestor.starts_with("image/"))
            return true;
    }
    return false;
}

// A name that each pattern of the installed database matches, in two letter cases.
std::set<std::string> sampleNames() {
    std::set<std::string> names;
    std::ifstream globs("/usr/share/mime/globs2");
    std::string line;
    while (std::getline(globs, line)) {
        if (line.empty() || line.front() == '#')
            continue;
        // A line reads weight:type:pattern, with optional flags after a further colon. From
        // "50:text/plain:*.txt" the pattern "*.txt" is cut out, which gives the names "name.txt"
        // and "NAME.TXT".
        const auto second = line.find(':', line.find(':') + 1);
        std::string pattern = line.substr(second + 1);
        pattern = pattern.substr(0, pattern.find(':'));
        std::string name;
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            if (pattern[i] == '*')
                name += "name";
            else if (pattern[i] == '?')
                name += 'q';
            else if (pattern[i] == '[') {
                // Takes the first character of the set and jumps to the closing bracket, so
                // "[0-9]" becomes "0".
                name += pattern[i + 1];
                i = pattern.find(']', i);
            } else
                name += pattern[i];
        }
        names.insert(name);
        std::string upper = name;
        for (auto& c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        names.insert(upper);
    }
    return names;
}

// The menu program tells images from their names without Qt; it must agree with Qt's answer for every
// pattern the installed database knows.
TEST(SharedMimeDatabaseAgreement, EveryInstalledPatternGivesQtsTypeAndImageAnswer) {
    const auto names = sampleNames();
    if (names.empty())
        GTEST_SKIP() << "no shared MIME database installed";
    const QMimeDatabase qt;
    const auto& ours = SharedMimeDatabase::system();
    int images = 0;
    for (const auto& name : names) {
        // Matching by extension looks at the name alone, so no such file has to exist.
        const QMimeType qtType =
            qt.mimeTypeForFile(QString::fromStdString(name), QMimeDatabase::MatchExtension);
        const std::string type = ours.typeForFileName(name);
        EXPECT_EQ(type, qtType.name().toStdString()) << name;
        std::vector<std::string> qtAncestors;
        for (const auto& ancestor : qtType.allAncestors())
            qtAncestors.push_back(ancestor.toStdString());
        const bool qtImage = isImageType(qtType.name().toStdString(), qtAncestors);
        EXPECT_EQ(isImageType(type, ours.ancestors(type)), qtImage) << name;
        images += qtImage ? 1 : 0;
    }
    // Makes sure the comparison really covered image types, since two sides that both found none
    // would agree as well.
    EXPECT_GT(images, 50);
}

} // namespace
} // namespace veltrip
