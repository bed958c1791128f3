#pragma once

#include "Veltrip/PanelWindow.h"
#include "Veltrip/ToolWindow/ToolTone.h"

#include <QMargins>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace veltrip {

class ToolTableModel;

// The frame every tool window is built in: one panel, a vertical stack of header, card, list,
// buttons and status line, the Return and Escape buttons, and the show cycle. A window controller
// owns one, fills the stack top to bottom with the add… calls, and calls present() from its show.
class ToolWindow {
public:
    struct Frame {
        QString title = {};
        QSize content = {};
        // None leaves the window at its content size, not resizable.
        std::optional<QSize> minimum = std::nullopt;
        QMargins margins{16, 16, 16, 16};
        // The list's minimum height.
        int listMinimum = 0;
        // The list gives up height, down to fitFloor, when the window is taller than the screen.
        bool fitted = false;
    };
    static constexpr int fitFloor = 120;
    // In addButtonRow: the flexible space between the left and the right buttons.
    static constexpr QWidget* flexibleSpace = nullptr;

    explicit ToolWindow(const Frame& frame);
    ~ToolWindow();
    ToolWindow(const ToolWindow&) = delete;
    ToolWindow& operator=(const ToolWindow&) = delete;

    PanelWindow* window() const { return window_; }
    QVBoxLayout* stack() const { return stack_; }

    // The symbol, title and subtitle, then `spacingAfter` to what follows.
    void addHeader(const QString& symbol, const QString& title, const QString& subtitle,
                   int spacingAfter = 14);
    // The controls in a rounded card.
    void addCard(QWidget* content, bool stretchContent = true);
    // The list over `model` (its columns' titles, widths and cutting), at least the frame's list
    // minimum tall; the last column follows the window's width.
    QTableView* addTable(ToolTableModel* model);
    // Once the table's model holds no rows: hands back what the table kept for rows it no longer
    // shows (a cleared row header keeps the storage of every row it had).
    void releaseRows();
    // Buttons left to right; flexibleSpace pushes the rest to the right edge.
    QHBoxLayout* addButtonRow(std::initializer_list<QWidget*> items);
    // The status line (at most two lines of small text); last unless the window says otherwise.
    QLabel* addStatusLine();

    // A push button of the window, not yet placed.
    QPushButton* makeButton(const QString& title);
    // A form label: right-aligned, muted. Assistive technology names the `control` it labels, if
    // any, after it.
    static QLabel* makeFormLabel(const QString& text, QWidget* control = nullptr);
    void setReturnButton(QPushButton* button);
    void setEscapeButton(QPushButton* button);

    void setStatus(const QString& text, ToolTone tone = ToolTone::secondary);
    QString statusText() const;
    ToolTone statusTone() const { return statusTone_; }

    // Fitted windows: shrink the list and move the window into the visible screen.
    void fitToScreen();
    // The end of every show: fit, show on every desktop in front, activate, then focus `focus`.
    void present(QWidget* focus = nullptr);
    void close();
    // Runs whenever the window closes, however it was closed.
    void onClose(std::function<void()> action);

private:
    void useRowHeader();

    Frame frame_;
    QPointer<PanelWindow> window_;
    QVBoxLayout* stack_ = nullptr;
    QTableView* list_ = nullptr;
    QLabel* statusField_ = nullptr;
    ToolTone statusTone_ = ToolTone::secondary;
};

} // namespace veltrip
