#pragma once

#include "Veltrip/Shelf/ShelfPanel.h"
#include "Veltrip/Shelf/ShelfView.h"

#include <QPoint>
#include <QWidget>

#include <memory>

namespace veltrip {

class WindowServer;

// The Shelf's window on the desktop: a frameless tool window that never takes the focus when shown,
// rounded by a window mask on a solid background (so no compositor is needed), holding the Shelf's
// card. Its frame is given in y-up screen coordinates, which run from the bottom edge of the main
// screen.
class QtShelfPanel final : public QWidget, public ShelfPanel {
    Q_OBJECT

public:
    static constexpr int cornerRadius = 12;

    QtShelfPanel(ShelfModel& model, ShelfView::Services services,
                 std::shared_ptr<WindowServer> windowServer = {});
    ~QtShelfPanel() override;

    bool isVisible() const override;
    Rect frame() const override;
    void setFrame(const Rect& frame) override;
    void orderFrontRegardless() override;
    void orderOut() override;
    bool isOnActiveSpace() const override;
    void setMovesToActiveSpace(bool moves) override;
    void setFollowedWindow(std::optional<std::uint32_t> window) override;
    void setMovableByBackground(bool movable) override;
    void flashAttention() override;
    void checkSpaceLater() override;

    bool movableByBackground() const { return movableByBackground_; }
    ShelfView& view() { return *view_; }

    // Between y-up frames and the desktop's top-left window rectangles.
    static QRect topLeftRect(const Rect& frame, const QRect& mainScreen);
    static Rect yUpFrame(const QRect& rect, const QRect& mainScreen);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::uint32_t nativeWindow() const;

    std::shared_ptr<WindowServer> windowServer_;
    ShelfView* view_ = nullptr;
    bool movableByBackground_ = false;
    bool movesToActiveSpace_ = false;
    std::uint32_t followedWindow_ = 0;
    std::optional<QPoint> dragOffset_;
};

} // namespace veltrip
