// Which face the app draws fixed-width text in, measured as the user sees it.
#include "QtTestApp.h"

#include "Veltrip/MonospacedFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace veltrip {
namespace {

bool drawnOfOneWidth(const QFont& font) {
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(QStringLiteral("iiii"));
    for (const char* run : {"WWWW", "....", "mmmm", "0000", "////"}) {
        if (metrics.horizontalAdvance(QString::fromLatin1(run)) != width)
            return false;
    }
    return true;
}

class MonospacedFontTest : public ::testing::Test {
protected:
    testing::QtTestApp app_;
};

TEST_F(MonospacedFontTest, TheDesktopsFixedFontIsDrawnOfOneWidth) {
    const QFont font = MonospacedFont::system();
    EXPECT_TRUE(drawnOfOneWidth(font)) << QFontInfo(font).family().toStdString();
    EXPECT_TRUE(MonospacedFont::hasEvenAdvances(font));
}

// A machine whose "monospace" is not a monospaced face still gets one, at the size and weight asked
// for; a face that is one is kept.
TEST_F(MonospacedFontTest, AProportionalFaceIsReplacedByAnInstalledMonospacedOne) {
    QFont proportional;
    for (const QString& family : QFontDatabase::families()) {
        QFont candidate(family, 11);
        if (!drawnOfOneWidth(candidate) && QFontInfo(candidate).family() == family) {
            proportional = candidate;
            break;
        }
    }
    ASSERT_FALSE(drawnOfOneWidth(proportional)) << "no proportional face installed";
    proportional.setWeight(QFont::DemiBold);
    EXPECT_FALSE(MonospacedFont::hasEvenAdvances(proportional));

    const QFont replaced = MonospacedFont::resolved(proportional);
    EXPECT_TRUE(drawnOfOneWidth(replaced)) << QFontInfo(replaced).family().toStdString();
    EXPECT_EQ(replaced.pointSizeF(), 11);
    EXPECT_EQ(replaced.weight(), QFont::DemiBold);

    const QFont kept = MonospacedFont::resolved(replaced);
    EXPECT_EQ(QFontInfo(kept).family(), QFontInfo(replaced).family());
}

} // namespace
} // namespace veltrip
