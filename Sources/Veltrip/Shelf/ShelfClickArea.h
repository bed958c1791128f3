#pragma once

#include <QWidget>

#include <functional>

namespace veltrip {

// A stretch of the Shelf card that acts on a single click anywhere inside it: the empty tab, the
// collapsed rail, the untucked card's tuck controls. Tab reaches it, and Space or Return clicks it.
class ShelfClickArea : public QWidget {
    Q_OBJECT

public:
    explicit ShelfClickArea(QWidget* parent = nullptr);

    void setOnClick(std::function<void()> action) { onClick_ = std::move(action); }
    void click();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::function<void()> onClick_;
    bool pressed_ = false;
};

} // namespace veltrip
