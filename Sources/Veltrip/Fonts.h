#pragma once

#include <QFont>

// The few derived fonts the windows share, so that one kind of text looks the same everywhere.
namespace veltrip::Fonts {

// Secondary text beside a control (notes, status lines): 85 % of `base`'s size.
QFont small(const QFont& base);
// `base` at exactly `pixels` high and of `weight`, for the Shelf's drawn rows and header.
QFont pixelSized(const QFont& base, int pixels, QFont::Weight weight = QFont::Normal);

} // namespace veltrip::Fonts
