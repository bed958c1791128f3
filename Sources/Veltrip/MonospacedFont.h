#pragma once

#include <QFont>

// A font whose characters all take one width, for text read in columns and for digits that must not
// wobble as they change. The desktop's fixed-width font is the first choice, but the face fontconfig
// picks for "monospace" is not always marked fixed-pitch, and on a machine without a monospaced face
// it may not be one at all: what counts is the width of each character as drawn.
namespace veltrip::MonospacedFont {

// The desktop's fixed-width font, or, when its characters differ in width, the first installed face
// whose characters do not.
QFont system();
// `preferred` when its characters are all one width, else the first installed face whose characters
// are, at `preferred`'s size and weight; `preferred` when there is none.
QFont resolved(const QFont& preferred);
// Whether letters, digits and punctuation all advance the pen by one width in `font`.
bool hasEvenAdvances(const QFont& font);

} // namespace veltrip::MonospacedFont
