/*
 * Turns text Qt would take for markup into escaped rich text that reads the same.
 */
#include "VeltripDesktop/PlainToolTip.h"

#include <QTextDocument>

namespace veltrip::PlainToolTip {

QString text(const QString& text) {
    if (!Qt::mightBeRichText(text))
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

} // namespace veltrip::PlainToolTip
