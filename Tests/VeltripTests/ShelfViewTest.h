#pragma once

#include "ScriptedAlertPresenter.h"
#include "ShelfModelTest.h"

#include "VeltripPlatform/ManualScheduler.h"

#include "Veltrip/ElidingLabel.h"
#include "Veltrip/Shelf/ShelfTableView.h"
#include "Veltrip/Shelf/ShelfView.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace veltrip::testing {

// The Shelf card over a test model, shown offscreen, with scripted prompts, recorded settings
// requests and folder listings that arrive only when the test hands them over.
class ShelfViewTest : public ShelfModelTest {
protected:
    ShelfView& view() {
        if (!view_) {
            view_ = std::make_unique<ShelfView>(
                model(), ShelfView::Services{
                             mainQueue_, scheduler_, alerts_, workspace_,
                             [this](SetupHealthSettingsPane pane) { settingsOpened_.push_back(pane); },
                             [this](const std::string& folder, std::function<void(FolderPeek::Result)> done) {
                                 peekRequests_.emplace_back(folder, std::move(done));
                             }});
            view_->resize(320, 640);
            view_->show();
            settle();
        }
        return *view_;
    }
    void TearDown() override {
        view_.reset();
        ShelfModelTest::TearDown();
    }

    // Lets the card catch up with the model: the main queue, then Qt's own events.
    void settle() {
        for (int round = 0; round < 3; ++round) {
            mainQueue_.pump();
            QApplication::processEvents();
        }
    }

    ShelfTableView& table() { return *view().tableView(); }
    QWidget* viewport() { return table().viewport(); }
    // The middle of a row's 44-point body, in viewport coordinates.
    QPoint rowPoint(int row, int x = 150) { return {x, table().rowViewportPosition(row) + 22}; }
    void mouse(QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButtons held = Qt::LeftButton) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        if (type == QEvent::MouseButtonRelease)
            held = Qt::NoButton;
        QMouseEvent event(type, QPointF(at), QPointF(viewport()->mapToGlobal(at)), button, held, modifiers);
        QApplication::sendEvent(viewport(), &event);
    }
    void click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        mouse(QEvent::MouseButtonPress, at, modifiers);
        mouse(QEvent::MouseButtonRelease, at, modifiers);
        settle();
    }
    std::vector<int> selectedRows() { return table().selectedRowNumbers(); }

    // The visible texts of a widget tree's labels, in creation order.
    static std::vector<std::string> visibleLabels(const QWidget& root) {
        std::vector<std::string> texts;
        for (const QLabel* label : root.findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            const auto* eliding = dynamic_cast<const ElidingLabel*>(label);
            texts.push_back((eliding ? eliding->fullText() : label->text()).toStdString());
        }
        return texts;
    }
    // A menu as lines: "---" for a separator, "[title]" for a section, "title >" for a submenu,
    // "(off)" after a disabled entry and "✓ " before a checked or marked one.
    static std::vector<std::string> lines(const QMenu& menu) {
        std::vector<std::string> result;
        for (const QAction* action : menu.actions()) {
            if (action->isSeparator()) {
                result.push_back(action->text().isEmpty() ? "---" : "[" + action->text().toStdString() + "]");
                continue;
            }
            const bool marked = action->isChecked() || action->property("marked").toBool();
            std::string line = (marked ? "✓ " : "") + action->text().toStdString();
            if (action->menu() != nullptr)
                line += " >";
            if (!action->isEnabled())
                line += " (off)";
            result.push_back(line);
        }
        return result;
    }
    static QAction* entry(const QMenu& menu, const std::string& title) {
        for (QAction* action : menu.actions()) {
            if (action->text().toStdString() == title)
                return action;
        }
        return nullptr;
    }

    ManualScheduler scheduler_;
    ScriptedAlertPresenter alerts_;
    std::vector<SetupHealthSettingsPane> settingsOpened_;
    std::vector<std::pair<std::string, std::function<void(FolderPeek::Result)>>> peekRequests_;
    std::unique_ptr<ShelfView> view_;
};

} // namespace veltrip::testing
