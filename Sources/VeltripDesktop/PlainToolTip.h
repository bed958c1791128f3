#pragma once

#include <QString>

// Qt shows a tooltip as markup when its text merely looks like some (Qt::mightBeRichText), so a
// name such as "<b>bold</b>.txt" would lose its tags. Tooltips here that may hold a name, path, tag
// or preset go through this.
namespace veltrip::PlainToolTip {

// A tooltip that shows `text` as it is, line breaks kept; text Qt would not take for markup comes
// back unchanged.
QString text(const QString& text);

} // namespace veltrip::PlainToolTip
