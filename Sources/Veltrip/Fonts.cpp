/*
 * Derives fonts from a copy of `base`; small() scales the point size, so `base` must have one.
 */
#include "Veltrip/Fonts.h"

namespace veltrip::Fonts {

QFont small(const QFont& base) {
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

QFont pixelSized(const QFont& base, int pixels, QFont::Weight weight) {
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace veltrip::Fonts
