/*
 * Keeps windows within the usable part of a screen and builds the pieces the app's windows have in
 * common. The rectangle arithmetic works on plain numbers and touches no widget. The two fitting
 * functions read a window's geometry, add the drawn margins to get its frame, pass that through
 * the arithmetic and hand a changed result to moveFrame, which takes the margins off again. Notice
 * panels are placed, put on every desktop through WindowSpaceRepair and then shown or raised.
 * Nothing is remembered between calls.
 */
#include "Veltrip/WindowChrome.h"

#include "Veltrip/StatusWordColor.h"
#include "Veltrip/WindowSpaceRepair.h"

#include "VeltripDesktop/HudPlacement.h"
#include "VeltripDesktop/SymbolImage.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace veltrip {

namespace WindowFit {

// With an overflow of 30.2, a minimum of 200 and a floor of 120, 31 pixels come off and 169 is
// left; an overflow of 100 would give 100, so the floor of 120 is returned.
double listMinimum(double overflow, double listMinimum, double floor) {
    if (overflow <= 0.5 || listMinimum <= floor)
        return listMinimum;
    return std::max(floor, listMinimum - std::ceil(overflow));
}

QRectF clampedFrame(const QRectF& frame, const QRectF& visible) {
    const double height = std::min(visible.height(), frame.height());
    const double visibleBottom = visible.y() + visible.height();
    // The outer max comes last, so the top edge wins over the bottom. In a visible area from 0 to
    // 1000, a frame at 300 of height 900 gets bottom 1000 and top 100; one at -50 of height 400
    // gets bottom 400 and top 0.
    const double bottom = std::max(std::min(frame.y() + frame.height(), visibleBottom), visible.y() + height);
    return QRectF(frame.x(), bottom - height, frame.width(), height);
}

QRect placedInside(const QRect& frame, const QRect& visible) {
    const int width = std::min(frame.width(), visible.width());
    const int height = std::min(frame.height(), visible.height());
    // The size is cut first so that the upper bound of the clamp cannot fall below the lower one.
    // The bound uses left() + width() because QRect::right() is one pixel less. In an area 1920
    // wide from 0, a frame 400 wide at 1800 comes back to 1520.
    const int x = std::clamp(frame.x(), visible.left(), visible.left() + visible.width() - width);
    const int y = std::clamp(frame.y(), visible.top(), visible.top() + visible.height() - height);
    return QRect(x, y, width, height);
}

} // namespace WindowFit

namespace {

// Compares the overlap in pixels with each screen's available area. Null when the frame touches
// none of them, and on a tie the screen listed first is kept.
QScreen* screenHolding(const QRect& frame) {
    QScreen* best = nullptr;
    long long bestArea = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->availableGeometry().intersected(frame);
        const long long area =
            common.isEmpty() ? 0 : static_cast<long long>(common.width()) * common.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}

// The margins of the frame the window manager drew around the window; none before it is framed.
// They are asked of the window itself, not of the widget: the widget takes them in only when it
// moves or resizes, so a window framed after its last move would count no title bar. Margins made
// of a frame still being built (narrower than the window) are not known yet.
QMargins drawnFrameMargins(const QWidget* window) {
    const QMargins margins =
        window->windowHandle() != nullptr ? window->windowHandle()->frameMargins() : QMargins();
    if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0)
        return {};
    return margins;
}

// Puts the window's frame at `frame`, the client area inside it by `margins`.
void moveFrame(QWidget* window, const QRect& frame, const QMargins& margins) {
    if (margins.isNull()) {
        // Before the window is framed, a position given is the frame's, so the window manager puts
        // the frame's corner there.
        if (frame.size() != window->size())
            window->resize(frame.size());
        window->move(frame.topLeft());
    } else {
        // setGeometry places the client area, so the margins come off first: under a 30 pixel
        // title bar the client starts 30 pixels below the frame's top.
        window->setGeometry(frame.marginsRemoved(margins));
    }
}

} // namespace

bool placeInsideVisibleScreen(QWidget* window) {
    // Known once the window manager has framed the window; until then the frame is the client area.
    const QMargins margins = drawnFrameMargins(window);
    const QRect knownFrame = window->geometry().marginsAdded(margins);
    // A frameless window gets no margins at all, so for it empty margins are already the final
    // answer.
    const bool frameKnown = !margins.isNull() || window->windowFlags().testFlag(Qt::FramelessWindowHint);
    // A window neither moved nor visible has a position that means nothing yet, so it must not
    // decide the screen.
    const bool placed = window->testAttribute(Qt::WA_Moved) || window->isVisible();
    QScreen* screen = placed ? screenHolding(knownFrame) : nullptr;
    if (screen == nullptr)
        screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return frameKnown;
    const QRect visible = screen->availableGeometry();

    QRect frame = knownFrame;
    if (!placed)
        frame.moveCenter(visible.center());
    const QRect fitted = WindowFit::placedInside(frame, visible);
    // Compared with the frame as it stands, not with the centred one, so that a window centred
    // above is really moved.
    if (fitted != knownFrame)
        moveFrame(window, fitted, margins);
    return frameKnown;
}

void fitInsideVisibleScreen(QWidget* window, QWidget* list, double floor) {
    QScreen* screen = window->screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect visible = screen->availableGeometry();

    const QMargins margins = drawnFrameMargins(window);
    // Pending layout changes are applied first, or the height read next could be out of date.
    if (QLayout* layout = window->layout())
        layout->activate();
    // A client area 1100 high with a 30 pixel title bar makes a frame of 1130; on a visible height
    // of 1040 the overflow is 90, and a list minimum of 300 drops to 210 if the floor allows it.
    const double overflow = window->geometry().marginsAdded(margins).height() - visible.height();
    const double minimum = WindowFit::listMinimum(overflow, list->minimumHeight(), floor);
    if (minimum != list->minimumHeight()) {
        list->setMinimumHeight(int(minimum));
        // The layout has to take in the lower list minimum before the window is shortened, as its
        // old minimum could hold the window at the greater height.
        if (QLayout* layout = window->layout())
            layout->activate();
    }

    // The frame includes the decorations; the client area shrinks by as much as the frame does.
    const QRect frame = window->geometry().marginsAdded(margins);
    const QRect fitted = WindowFit::clampedFrame(frame, visible).toRect();
    if (fitted != frame)
        moveFrame(window, fitted, margins);
}

void useContentMinimumSize(QWidget* window, const QSize& designMinimum) {
    if (QLayout* layout = window->layout())
        layout->activate();
    // The larger value counts for width and height separately: a hint of 420 by 300 and a design
    // minimum of 400 by 350 give 420 by 350.
    const QSize minimum = window->minimumSizeHint().expandedTo(designMinimum);
    window->setMinimumSize(minimum);
    window->resize(window->size().expandedTo(minimum));
}

// The header is returned without a parent, so the caller has to put it into a layout or give it
// one. Title and subtitle are plain text, so markup in them is shown as typed.
QWidget* makeWindowHeader(const QString& symbol, const QString& title, const QString& subtitle) {
    auto* header = new QWidget;

    auto* image = new QLabel(header);
    image->setObjectName(QStringLiteral("symbol"));
    // The colour is drawn into the pixmap here, so a later palette change does not recolour the
    // symbol.
    image->setPixmap(
        SymbolImage::pixmap(symbol.toStdString(), 20, header->palette().color(QPalette::Highlight)));
    image->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto* titleLabel = new QLabel(title, header);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setObjectName(QStringLiteral("title"));
    QFont titleFont = titleLabel->font();
    titleFont.setPointSizeF(21);
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(image, 0, Qt::AlignVCenter);
    row->addWidget(titleLabel, 0, Qt::AlignVCenter);
    row->addStretch(1);

    auto* subtitleLabel = new QLabel(subtitle, header);
    subtitleLabel->setTextFormat(Qt::PlainText);
    subtitleLabel->setObjectName(QStringLiteral("subtitle"));
    QFont subtitleFont = subtitleLabel->font();
    subtitleFont.setPointSizeF(subtitleFont.pointSizeF() * 0.85);
    subtitleLabel->setFont(subtitleFont);
    StatusWordColor::useForeground(subtitleLabel, StatusWordColor::secondaryLabel(header->palette()));

    auto* stack = new QVBoxLayout(header);
    stack->setSpacing(3);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addLayout(row);
    stack->addWidget(subtitleLabel, 0, Qt::AlignLeft);
    return header;
}

// Looks at the window type alone. A frameless window of these types also answers true, so a caller
// that cares has to test that flag itself.
bool isTitledKind(const QWidget* window) {
    switch (window->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

bool hasVisibleAppWindows() {
    const auto windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
        // The tray icon's window is a private class of Qt, so it can only be recognised by its
        // class name. A minimised window counts as shown, since Qt still reports it visible.
        return window->isVisible() && !window->inherits("QSystemTrayIconSys") && isTitledKind(window);
    });
}

void useSolidHUDBackground(QWidget* panel) {
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.16f, 0.16f, 0.16f));
    panel->setPalette(palette);
    // Without this the panel would rely on its style or parent for the background instead of
    // filling itself with the palette's window colour.
    panel->setAutoFillBackground(true);
}

void bringNoticeFront(QWidget& panel) {
    // Placed on each call, so a panel that is already up goes back to its corner too.
    HudPlacement::place(panel);
    WindowSpaceRepair::joinAllSpaces(&panel);
    if (panel.isVisible()) {
        panel.raise();
    } else {
        panel.show();
        WindowSpaceRepair::joinAllSpaces(&panel);
    }
}

} // namespace veltrip
