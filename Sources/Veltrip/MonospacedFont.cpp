/*
 * Chooses a font by measuring drawn characters instead of trusting what the font database says.
 * The fixed-pitch flag only narrows down which installed families are measured.
 */
#include "Veltrip/MonospacedFont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>

#include <cmath>

namespace veltrip::MonospacedFont {

namespace {

// The narrowest and widest characters of proportional faces, and the ones a path or a count shows.
const QString samples = QStringLiteral("iIl1.:,' WMm@0_/-");

} // namespace

QFont system() {
    return resolved(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

QFont resolved(const QFont& preferred) {
    if (hasEvenAdvances(preferred))
        return preferred;
    for (const QString& family : QFontDatabase::families()) {
        if (!QFontDatabase::isFixedPitch(family))
            continue;
        QFont candidate = preferred;
        candidate.setFamilies({family});
        candidate.setStyleHint(QFont::TypeWriter);
        if (hasEvenAdvances(candidate))
            return candidate;
    }
    return preferred;
}

bool hasEvenAdvances(const QFont& font) {
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(samples.front());
    for (const QChar character : samples) {
        // Advances are fractional, so a difference of up to 0.01 counts as equal: 8.004 against
        // 8.0 passes, 8.02 does not.
        if (std::abs(metrics.horizontalAdvance(character) - width) > 0.01)
            return false;
    }
    // Samples that all measure zero would pass the loop, so a zero width is rejected here.
    return width > 0;
}

} // namespace veltrip::MonospacedFont
