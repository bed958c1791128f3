#include "GuiTest.h"

#include "Veltrip/Shelf/ShelfFileIcon.h"

#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

namespace veltrip {
namespace {

using ShelfFileIconTest = testing::GuiTest;

QImage drawn(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// A row shows the type of its file: a photo is a picture, not the page of text every unknown
// file gets.
TEST_F(ShelfFileIconTest, ARowShowsTheIconOfItsFilesType) {
    struct Case {
        const char* path;
        bool folder;
        const char* themeIcon;
    };
    for (const Case& c :
         {Case{"/photos/beach.png", false, "image-x-generic"},
          Case{"/photos/beach.JPG", false, "image-x-generic"},
          Case{"/notes/todo.txt", false, "text-x-generic"}, Case{"/photos", true, "inode-directory"}}) {
        const QPixmap icon = ShelfFileIcon::pixmap(c.path, c.folder, 28);
        ASSERT_FALSE(icon.isNull()) << c.path;
        const QIcon expected = QIcon::fromTheme(QString::fromLatin1(c.themeIcon));
        ASSERT_FALSE(expected.isNull()) << c.themeIcon << " (install-deps brings adwaita-icon-theme)";
        EXPECT_EQ(drawn(icon), drawn(expected.pixmap(28, 28))) << c.path;
    }
    EXPECT_NE(drawn(ShelfFileIcon::pixmap("/photos/beach.png", false, 28)),
              drawn(ShelfFileIcon::pixmap("/notes/todo.txt", false, 28)));
}

} // namespace
} // namespace veltrip
