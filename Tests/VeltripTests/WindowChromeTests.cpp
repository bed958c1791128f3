/*
 * Exercises the pieces that give the app's windows their look and place: closing by keyboard,
 * fitting frames to the screen, status colours, headers, empty states and cards. Tests that build
 * widgets use the fixture, which holds a Qt application for the length of each test, while the
 * WindowFit tests work on bare numbers and rectangles and need none. The geometry is covered
 * twice, first as tables of inputs and results, then through real windows on the primary screen.
 * Key presses are sent straight to the widget, so their effect can be read on the next line.
 */
#include "QtTestApp.h"

#include "Veltrip/EmptyStateView.h"
#include "Veltrip/FlagshipCardView.h"
#include "Veltrip/PanelWindow.h"
#include "Veltrip/StatusWordColor.h"
#include "Veltrip/WindowChrome.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace veltrip {
namespace {

class WindowChrome : public ::testing::Test {
    // Widgets need a living QApplication. As a fixture member it is built before the test body
    // runs and destroyed after the body's local widgets are gone.
    testing::QtTestApp app_;
};

// Refuses to close, as a window's delegate may.
class StubbornPanel : public PanelWindow {
public:
    using PanelWindow::PanelWindow;
    bool refuse = false;
    int closeRequests = 0;

protected:
    // Counting the requests tells a real close from a mere hide, which would send no close event.
    // An ignored event leaves the window visible. The base handler is not called, so acceptance
    // depends on `refuse` alone.
    void closeEvent(QCloseEvent* event) override {
        ++closeRequests;
        event->setAccepted(!refuse);
    }
};

// sendEvent delivers at once and does not take ownership, so the event can live on the stack and
// the target needs no keyboard focus.
void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(target, &event);
}

TEST_F(WindowChrome, EscapeAndControlPeriodCloseAPanelThroughItsClosePath) {
    StubbornPanel panel;
    panel.show();
    press(&panel, Qt::Key_Escape);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.closeRequests, 1);

    panel.show();
    press(&panel, Qt::Key_Period, Qt::ControlModifier);
    EXPECT_FALSE(panel.isVisible());

    // A plain letter must not close the panel, and neither must Escape with Shift held: the
    // modifiers have to match as well as the key.
    panel.show();
    press(&panel, Qt::Key_A);
    press(&panel, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(panel.isVisible());
}

// The key may only ask for a close. Hiding the panel directly would pass over the refusal and lose
// whatever the window wanted to keep open.
TEST_F(WindowChrome, APanelWhoseCloseIsRefusedStaysOpen) {
    StubbornPanel panel;
    panel.refuse = true;
    panel.show();
    press(&panel, Qt::Key_Escape);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.closeRequests, 1);
}

TEST_F(WindowChrome, OnlyTheAppsOwnWindowsCountAsVisible) {
    QMenu menu;
    menu.addAction(QStringLiteral("Show Shelf"));
    menu.popup(QPoint(10, 10));
    QWidget tip(nullptr, Qt::ToolTip);
    tip.show();
    PanelWindow panel;
    // Both must really be showing, or the next expectation would pass without proving that menus
    // and tooltips are left out of the count. The panel exists by then but is not shown, so it
    // does not count either.
    ASSERT_TRUE(menu.isVisible() && tip.isVisible());
    EXPECT_FALSE(hasVisibleAppWindows());
    panel.show();
    EXPECT_TRUE(hasVisibleAppWindows());
    panel.hide();
    EXPECT_FALSE(hasVisibleAppWindows());
}

TEST_F(WindowChrome, PanelsStayOutOfTheTaskbarByDefault) {
    PanelWindow panel;
    EXPECT_EQ(panel.windowType(), Qt::Tool);
}

// The overflow is rounded up before it is taken off: 10.2 becomes 11, and 200 - 11 = 189. An
// overflow of 300 would give -100, so the floor of 80 is used. The floor only limits shrinking, so
// a minimum of 60 that starts below it is not raised to 80.
TEST(WindowFit, GivesUpListHeightOnlyForMoreThanHalfAPixelAndNeverBelowTheFloor) {
    struct Case {
        double overflow, minimum, floor, expected;
    };
    const Case cases[] = {
        {0.4, 200, 80, 200},  // too little to matter
        {0.5, 200, 80, 200},  //
        {10.2, 200, 80, 189}, // rounded up to whole pixels
        {-50, 200, 80, 200},  // fits already
        {300, 200, 80, 80},   // stops at the floor
        {10, 80, 80, 80},     // already at the floor
        {10, 60, 80, 60},     // below the floor: left alone
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowFit::listMinimum(c.overflow, c.minimum, c.floor), c.expected)
            << c.overflow << " " << c.minimum << " " << c.floor;
}

// Only the vertical place and the height may change. A frame 300 high that ends at 900 is raised
// until it ends at 730, so its top becomes 730 - 300 = 430. The x of -50 stays although it lies
// left of the area. The half pixel that listMinimum tolerates is not tolerated here: a height of
// 700.4 is cut to 700.
TEST(WindowFit, ClampsTheFrameIntoTheVisibleAreaKeepingItsHorizontalPlace) {
    const QRectF visible(0, 30, 1000, 700); // top 30, bottom 730
    struct Case {
        QRectF frame, expected;
    };
    const Case cases[] = {
        {{100, 100, 400, 300}, {100, 100, 400, 300}},  // inside: unchanged
        {{100, 600, 400, 300}, {100, 430, 400, 300}},  // bottom below the visible bottom: raised
        {{100, 0, 400, 300}, {100, 30, 400, 300}},     // top above the visible top: lowered
        {{-50, 20, 400, 900}, {-50, 30, 400, 700}},    // too tall: the visible height, top at the top
        {{100, 100, 400, 700.4}, {100, 30, 400, 700}}, // 0.4 too tall: clamped in place and height
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowFit::clampedFrame(c.frame, visible), c.expected)
            << c.frame.y() << " " << c.frame.height();
}

TEST(WindowFit, PlacesAFrameWhollyInsideTheVisibleAreaByTheLeastMove) {
    // A second screen right of a 1600-wide first one, with a 30-high panel along its top.
    const QRect visible(1600, 30, 1280, 770);
    struct Case {
        QRect frame, expected;
    };
    const Case cases[] = {
        {{1700, 100, 400, 300}, {1700, 100, 400, 300}},   // inside: unchanged
        {{2478, 655, 722, 360}, {2158, 440, 722, 360}},   // past the right and bottom edges
        {{1500, 10, 400, 300}, {1600, 30, 400, 300}},     // past the left and top edges
        {{1700, 100, 1400, 900}, {1600, 30, 1280, 770}},  // larger than the area: cut to it
        {{2000, 100, 1400, 300}, {1600, 100, 1280, 300}}, // wider only: cut, height kept
        {{-900, -900, 200, 200}, {1600, 30, 200, 200}},   // on no screen at all
        {{1600, 30, 1280, 770}, {1600, 30, 1280, 770}},   // exactly the area
    };
    for (const auto& c : cases) {
        const QRect placed = WindowFit::placedInside(c.frame, visible);
        EXPECT_EQ(placed, c.expected)
            << c.frame.x() << "," << c.frame.y() << " " << c.frame.width() << "x" << c.frame.height();
        // States the rule behind the table apart from the exact numbers: whatever the input, the
        // result lies within the area.
        EXPECT_TRUE(visible.contains(placed));
    }
}

TEST_F(WindowChrome, APanelOpensInsideTheVisibleAreaOfItsScreen) {
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    // Never placed: centred. Placed partly off the screen: brought back. Larger: cut to it.
    struct Case {
        // Empty means the panel is never moved, which is the case where it has to choose its own
        // place.
        std::optional<QPoint> at;
        QSize size;
    };
    for (const Case& c :
         {Case{std::nullopt, {300, 200}},
          Case{QPoint(visible.right() - 100, visible.bottom() - 50), {300, 200}},
          Case{QPoint(visible.x() + 10, visible.y() + 10), {visible.width() + 80, visible.height() + 60}}}) {
        // A new panel for each case, so that no earlier position or size carries over.
        PanelWindow panel;
        panel.resize(c.size);
        if (c.at)
            panel.move(*c.at);
        panel.orderFrontRegardless();
        // Placed again once framed, on a later turn of the event loop.
        for (int turn = 0; turn < 5; ++turn)
            QApplication::processEvents();
        // Includes whatever title bar and borders the platform adds, so a panel whose client area
        // fits but whose frame sticks out would fail.
        const QRect frame = panel.frameGeometry();
        EXPECT_TRUE(visible.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        if (!c.at) {
            // Centred as the client area was before the frame was known.
            EXPECT_LE(std::abs(frame.center().x() - visible.center().x()), frame.width() - panel.width());
            EXPECT_LE(std::abs(frame.center().y() - visible.center().y()), frame.height() - panel.height());
        }
    }
}

TEST_F(WindowChrome, FitsATallWindowIntoTheScreenByShrinkingItsList) {
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    auto* list = new QWidget;
    // This minimum is what keeps the window from shrinking: with a visible height of H the list
    // insists on H + 40, so resizing the window alone could not make it fit.
    list->setMinimumHeight(visible.height() + 40);
    auto* layout = new QVBoxLayout(&window);
    // Without margins the window's height is the list's height, which lets the expectations below
    // be exact.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    window.move(visible.x() + 10, visible.y() + 50);
    window.resize(300, visible.height() + 40);

    // The overflow is 40, so the list's minimum drops from H + 40 to H, well above the floor of
    // 100 on an ordinary screen. The window then fills the full height, which forces its top from
    // 50 below the visible top up to it, while its x stays.
    fitInsideVisibleScreen(&window, list, 100);

    EXPECT_EQ(list->minimumHeight(), visible.height());
    EXPECT_EQ(window.frameGeometry().height(), visible.height());
    EXPECT_EQ(window.frameGeometry().top(), visible.top());
    EXPECT_EQ(window.frameGeometry().left(), visible.x() + 10);
}

// The two palettes are set apart only by their Window colour, so that colour decides between the
// darker shades for a light background and the brighter ones for a dark background.
TEST_F(WindowChrome, StatusColoursFollowTheLook) {
    QPalette light;
    light.setColor(QPalette::Window, QColor(236, 236, 236));
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    EXPECT_EQ(StatusWordColor::orange(light), QColor(168, 84, 0));
    EXPECT_EQ(StatusWordColor::green(light), QColor(28, 125, 52));
    EXPECT_EQ(StatusWordColor::red(light), QColor(215, 0, 21));
    EXPECT_EQ(StatusWordColor::orange(dark), QColor(255, 159, 10));
    EXPECT_EQ(StatusWordColor::green(dark), QColor(48, 209, 88));
    EXPECT_EQ(StatusWordColor::red(dark), QColor(255, 69, 58));
}

TEST_F(WindowChrome, AHeaderWithAnUnknownSymbolShowsNoImageAndStillLaysOut) {
    // The header is made without a parent here, so the test has to own it.
    std::unique_ptr<QWidget> header(makeWindowHeader(
        QStringLiteral("no.such.symbol"), QStringLiteral("Batch Rename"), QStringLiteral("3 items")));
    header->adjustSize();
    // The label is still there under its object name and only its pixmap is null, so code that
    // looks it up finds it even when the symbol is unknown.
    EXPECT_TRUE(header->findChild<QLabel*>(QStringLiteral("symbol"))->pixmap().isNull());
    EXPECT_EQ(header->findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("Batch Rename"));
    EXPECT_TRUE(header->findChild<QLabel*>(QStringLiteral("title"))->font().bold());
    EXPECT_EQ(header->findChild<QLabel*>(QStringLiteral("subtitle"))->text(), QStringLiteral("3 items"));
    EXPECT_GT(header->height(), 0);
}

TEST_F(WindowChrome, TheEmptyStateShowsItsTextsAndFollowsAChangeOfLook) {
    EmptyStateView view(QStringLiteral("no.such.symbol"), QStringLiteral("No Activity Yet"),
                        QStringLiteral("Moves and copies appear here."));
    auto* message = view.findChild<QLabel*>(QStringLiteral("message"));
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("headline"))->text(), QStringLiteral("No Activity Yet"));
    EXPECT_TRUE(message->wordWrap());
    EXPECT_LE(message->maximumWidth(), 320);

    // The change comes after construction, so a message colour worked out once in the constructor
    // would go stale and fail here. Comparing rgb() leaves out alpha, so a translucent shade of
    // the text colour also matches.
    QPalette other = view.palette();
    other.setColor(QPalette::WindowText, QColor(10, 200, 10));
    view.setPalette(other);
    EXPECT_EQ(message->palette().color(QPalette::WindowText).rgb(), QColor(10, 200, 10).rgb());
}

TEST_F(WindowChrome, ACardStretchesItsContentOrKeepsItsWidthAtTheLeadingEdge) {
    for (bool stretch : {true, false}) {
        auto* content = new QLabel(QStringLiteral("Shelf position"));
        FlagshipCardView card(content, 12, stretch);
        card.resize(400, 80);
        // Showing the card makes its layout run, so the content's geometry can be read right after
        // it.
        card.show();
        EXPECT_EQ(content->x(), 12);
        EXPECT_EQ(content->y(), 12);
        if (stretch)
            EXPECT_EQ(content->width(), 400 - 24);
        else
            EXPECT_EQ(content->width(), content->sizeHint().width());
    }
}

TEST_F(WindowChrome, TheHudBackgroundIsSolidDarkGrey) {
    QWidget panel;
    useSolidHUDBackground(&panel);
    EXPECT_TRUE(panel.autoFillBackground());
    // Both sides are reduced to 8 bits a channel, so the rounding of 0.16 cannot make them differ.
    EXPECT_EQ(panel.palette().color(QPalette::Window).rgb(), QColor::fromRgbF(0.16f, 0.16f, 0.16f).rgb());
}

} // namespace
} // namespace veltrip
