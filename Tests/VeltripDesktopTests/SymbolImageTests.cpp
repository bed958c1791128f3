#include "VeltripDesktop/SymbolImage.h"

#include "ProgramPaths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMimeDatabase>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace veltrip {
namespace {

class SymbolImageTest : public ::testing::Test {
protected:
    int argc = 1;
    char name[8] = "veltrip";
    char* argv[2] = {name, nullptr};
    QApplication application{argc, argv};
};

bool hasVisiblePixels(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

// Dotted names written in the sources that look like design symbols ("tray.and.arrow.down"): not
// reverse-DNS identifiers and not file names, which the MIME database recognises by their
// extension (a known symbol such as "doc.on.doc" counts even though ".doc" is a file type). Names
// the sources build at run time are not seen here; the known ones are all checked above.
std::set<std::string> dottedSymbolNamesInTheSources() {
    const std::set<std::string_view> known = [] {
        const auto names = SymbolImage::knownSymbols();
        return std::set<std::string_view>(names.begin(), names.end());
    }();
    const std::regex literal(R"re("([a-z][a-z0-9]*(?:\.[a-z0-9]+)+)")re");
    const QMimeDatabase types;
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             std::filesystem::path(VELTRIP_SOURCE_DIR) / "Sources")) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
            continue;
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        const std::string source = text.str();
        for (std::sregex_iterator match(source.begin(), source.end(), literal), end; match != end; ++match) {
            const std::string candidate = (*match)[1];
            const std::string first = candidate.substr(0, candidate.find('.'));
            if (first == "com" || first == "org" || first == "public" || first == "group" || first == "user")
                continue;
            // A numbered name ("tray.2") is no file name here, though manual pages end so, unless what
            // it numbers is one: a rotated file ("veltrip.log.1").
            const auto isFileName = [&](const std::string& name) {
                return !types.mimeTypesForFileName(QString::fromStdString(name)).isEmpty();
            };
            const std::size_t lastDot = candidate.rfind('.');
            const bool numbered =
                candidate.substr(lastDot + 1).find_first_not_of("0123456789") == std::string::npos;
            if (!known.contains(candidate) &&
                (numbered ? isFileName(candidate.substr(0, lastDot)) : isFileName(candidate)))
                continue;
            names.insert(candidate);
        }
    }
    return names;
}

TEST_F(SymbolImageTest, EveryKnownSymbolIsDrawnFromTheIconThemeOrABundledImage) {
    for (const std::string_view symbol : SymbolImage::knownSymbols()) {
        const std::string name(symbol);
        const SymbolImage::Source source = SymbolImage::source(symbol);
        EXPECT_TRUE(source == SymbolImage::Source::theme || source == SymbolImage::Source::bundled)
            << name << " falls back to the style's picture (install-deps brings adwaita-icon-theme)";
        const QPixmap image = SymbolImage::pixmap(symbol, 16, Qt::black);
        EXPECT_FALSE(image.isNull()) << name;
        EXPECT_TRUE(hasVisiblePixels(image)) << name << " draws nothing";
    }
}

TEST_F(SymbolImageTest, EverySymbolNameTheSourcesWriteIsKnown) {
    const auto names = dottedSymbolNamesInTheSources();
    // The scan itself finds the symbols it is meant to find.
    ASSERT_TRUE(names.contains("tray.and.arrow.down"));
    ASSERT_TRUE(names.contains("chevron.left.forwardslash.chevron.right"));
    ASSERT_TRUE(names.contains("tray.2"));
    for (const std::string& name : names) {
        EXPECT_NE(SymbolImage::source(name), SymbolImage::Source::none) << name << " has no image";
        EXPECT_FALSE(SymbolImage::pixmap(name, 16, Qt::black).isNull()) << name;
    }
}

TEST_F(SymbolImageTest, AnUnknownNameDrawsNothing) {
    EXPECT_EQ(SymbolImage::source("no.such.symbol"), SymbolImage::Source::none);
    EXPECT_TRUE(SymbolImage::pixmap("no.such.symbol", 16, Qt::black).isNull());
}

} // namespace
} // namespace veltrip
