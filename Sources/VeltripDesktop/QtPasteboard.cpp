#include "VeltripDesktop/QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace veltrip {

void QtPasteboard::setString(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // A fresh mime data object replaces every earlier format, not only the text.
    auto* data = new QMimeData;
    data->setText(QString::fromStdString(text));
    clipboard->setMimeData(data);
}

std::optional<std::string> QtPasteboard::string() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasText())
        return std::nullopt;
    return data->text().toStdString();
}

bool QtPasteboard::setImage(const Image& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != std::size_t(image.width) * std::size_t(image.height) * 4)
        return false;
    const QImage pixels(image.rgba.data(), image.width, image.height, image.width * 4,
                        QImage::Format_RGBA8888);
    auto* data = new QMimeData;
    data->setImageData(pixels.copy());
    QClipboard* clipboard = QGuiApplication::clipboard();
    // No clear() first: one set replaces everything, so a refusal leaves what was there.
    clipboard->setMimeData(data);
    // A clipboard that took the data hands back this very object; on X11 a refused selection hands
    // back the other owner's.
    return clipboard->mimeData() == data;
}

} // namespace veltrip
