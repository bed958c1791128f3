// Drops onto the Shelf card: local file URLs win over image data, image data becomes a file under
// "Dropped Images", anything else is refused; the card is tinted while an acceptable drag hovers.
#include "ShelfViewTest.h"

#include "Veltrip/Shelf/ShelfDropReader.h"

#include "VeltripCore/Channel/SharedPaths.h"

#include <QBuffer>
#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace veltrip {
namespace {

using Strings = std::vector<std::string>;

// Draws a 4 by 3 red picture and returns it written in the named format, so the drops carry bytes
// that Qt can really decode. The format has to be passed to save(), since a QBuffer has no file
// suffix to choose a writer by.
QByteArray encoded(const char* format) {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

class ShelfDrops : public testing::ShelfViewTest {
protected:
    // The view's own flag and the tint widget must agree, and a tint that cannot be found counts
    // as no highlight. isVisible() also needs every parent shown, so this can be true only while
    // the view itself is on show.
    bool highlighted() {
        auto* tint = view().findChild<QWidget*>(QStringLiteral("shelfDropHighlight"));
        return view().isDropTarget() && tint != nullptr && tint->isVisible();
    }
    // Enters, then drops; true when the card took the drop.
    bool drop(const QMimeData& data) {
        const QPoint at(100, 20);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view(), &enter);
        // A refused enter ends the drag here, as no drop would follow it; hoveredHighlight_ then
        // keeps its earlier value.
        if (!enter.isAccepted())
            return false;
        // Read between the two events, because the tint has to be gone again once the drop is
        // done.
        hoveredHighlight_ = highlighted();
        QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(&view(), &dropped);
        settle();
        EXPECT_FALSE(highlighted());
        // The drag offers both copy and move, so the chosen action is checked too: a source that
        // is told "move" may delete its file.
        return dropped.isAccepted() && dropped.dropAction() == Qt::CopyAction;
    }
    Strings droppedImages() { return listFolder(SharedPaths::appSupportDir() + "/Dropped Images"); }

    bool hoveredHighlight_ = false;
};

TEST_F(ShelfDrops, FileURLsWinOverImageData) {
    const std::string a = file("src/a b.txt");
    QMimeData data;
    // The URL is encoded by hand with "/" left alone, so "a b.txt" travels as "a%20b.txt" and has
    // to come back with its space.
    data.setData(QStringLiteral("text/uri-list"),
                 QByteArray("file://") + QUrl::toPercentEncoding(QString::fromStdString(a), "/") + "\r\n");
    data.setData(QStringLiteral("image/png"), encoded("PNG"));
    EXPECT_TRUE(drop(data));
    EXPECT_TRUE(hoveredHighlight_);
    EXPECT_EQ(paths(), Strings{a});
    EXPECT_TRUE(droppedImages().empty());
    EXPECT_TRUE(logged("shelf drop native: registered file/image dragging destination"));
    EXPECT_TRUE(
        logged("shelf drop native: draggingEntered accepted=true types=[\"text/uri-list\", \"image/png\"]"));
    // image=true says only that the drag also carried a picture; the path won, and no file was
    // written for the image.
    EXPECT_TRUE(logged("shelf drop native: performDragOperation paths=[\"" + a + "\"] image=true"));
    EXPECT_TRUE(logged("shelf drop native: shelf drop: added paths=[\"" + a + "\"] count 0->1"));
}

TEST_F(ShelfDrops, ImageDataIsSavedInItsOwnFormatFirstPNG) {
    struct Case {
        Strings formats;
        std::string extension;
    };
    // The first case offers TIFF before PNG and still expects ".png", so the order of the offer
    // does not decide. BMP is the case where the stored format differs from the one offered.
    const Case cases[] = {
        {{"image/tiff", "image/png"}, ".png"},
        {{"image/jpeg"}, ".jpg"},
        {{"image/tiff"}, ".tiff"},
        {{"image/bmp"}, ".png"}, // any image Qt reads is stored as PNG
    };
    view();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formats.front());
        const auto before = droppedImages();
        QMimeData data;
        for (const auto& format : c.formats) {
            // Cuts off the six characters of "image/", so "image/tiff" leaves "tiff".
            const std::string subtype = format.substr(6);
            // TIFF bytes are taken as they come, unread.
            data.setData(QString::fromStdString(format), subtype == "tiff"
                                                             ? QByteArray("II*\0 a tiff")
                                                             : encoded(subtype == "jpeg"  ? "JPG"
                                                                       : subtype == "bmp" ? "BMP"
                                                                                          : "PNG"));
        }
        EXPECT_TRUE(drop(data));
        const auto after = droppedImages();
        // Exactly one new file per drop; the search below relies on it, as it keeps just one name
        // that was not in the earlier listing.
        ASSERT_EQ(after.size(), before.size() + 1);
        std::string added;
        for (const auto& name : after) {
            if (std::find(before.begin(), before.end(), name) == before.end())
                added = name;
        }
        EXPECT_TRUE(added.ends_with(c.extension)) << added;
        EXPECT_EQ(model().items().back().path, SharedPaths::appSupportDir() + "/Dropped Images/" + added);
        EXPECT_TRUE(logged("shelf drop native: saved dropped image " + model().items().back().path));
    }
    // An image object alone.
    QMimeData object;
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    // Qt keeps this as a QImage under its own type and not as encoded bytes, so there is no source
    // format to preserve and the card has to encode it, as PNG.
    object.setImageData(image);
    EXPECT_TRUE(drop(object));
    EXPECT_TRUE(model().items().back().path.ends_with(".png"));
}

TEST_F(ShelfDrops, OtherDragsAreRefused) {
    view();
    // Offers a single format and expects drop() to fail, whether at the enter or at the drop
    // itself; the tint must be off after either.
    const auto refuse = [&](const QByteArray& format, const QByteArray& bytes) {
        QMimeData data;
        data.setData(QString::fromLatin1(format), bytes);
        EXPECT_FALSE(drop(data)) << bytes.toStdString();
        EXPECT_FALSE(highlighted());
    };
    refuse("text/plain", "just words");
    // A web address is not a local file, even when it ends like a picture.
    refuse("text/uri-list", "https://example.com/a.png\r\n");
    // A file URL that names another host points at that machine's disk, so its path must not be
    // looked up on this one.
    refuse("text/uri-list", "file://elsewhere.example/etc/passwd\r\n");
    // The type alone is not enough: these bytes do not decode as an image.
    refuse("image/gif", "not a picture");
    EXPECT_TRUE(model().items().empty());
    EXPECT_TRUE(logged("shelf drop native: draggingEntered accepted=false types=[\"text/plain\"]"));

    // Entered and left without a drop.
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), QByteArray("file://") + file("src/a").c_str());
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view(), &enter);
    EXPECT_TRUE(highlighted());
    // No drop event follows here, so the leave by itself has to clear the tint.
    QDragLeaveEvent leave;
    QApplication::sendEvent(&view(), &leave);
    EXPECT_FALSE(highlighted());
    EXPECT_TRUE(logged("shelf drop native: draggingExited"));
}

TEST(ShelfDropReader, ReadsLocalPathsByteForByte) {
    QMimeData data;
    // Six lines give two paths. The comment, the http address and the relative file URL are left
    // out, "localhost" counts as this machine, and the repeated URL is returned once. "%FF"
    // becomes the single byte FF, which is not valid UTF-8, so the path cannot have passed through
    // a QString on the way.
    data.setData(
        QStringLiteral("text/uri-list"),
        "# a comment\r\nfile:///tmp/caf%C3%A9\r\nfile://localhost/tmp/raw%FF\r\nfile:///tmp/caf%C3%A9\r\n"
        "http://host/x\r\nfile:relative\r\n");
    EXPECT_EQ(ShelfDropReader::filePaths(data), (Strings{"/tmp/caf\xC3\xA9", "/tmp/raw\xFF"}));
    EXPECT_EQ(ShelfDropReader::typesText(data), "[\"text/uri-list\"]");
    EXPECT_FALSE(ShelfDropReader::image(data));
}

} // namespace
} // namespace veltrip
