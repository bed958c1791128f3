/*
 * Shows the Shelf card in an ordinary window and keeps that window's size in step with the model.
 * A model change queues a refit on the main queue, where the dock geometry turns the model's state
 * into a size and an edge. The constructor hooks callbacks into the model and the destructor
 * removes them, so the model must outlive this object.
 */
#include "Veltrip/Shelf/ShelfCardWindow.h"

#include "Veltrip/PanelWindow.h"

#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Channel/VTLog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace veltrip {

// The main queue is taken from the services before they are moved into the view.
ShelfCardWindow::ShelfCardWindow(ShelfModel& model, ShelfView::Services services)
    : model_(model), mainQueue_(services.mainQueue),
      window_(std::make_unique<PanelWindow>(nullptr, Qt::Window)) {
    window_->setObjectName(QStringLiteral("shelfWindow"));
    window_->setWindowTitle(QStringLiteral("Shelf"));
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new ShelfView(model_, std::move(services), window_.get());
    layout->addWidget(view_);
    model_.onRequestHide = [window = window_.get()] { window->hide(); };
    // A position picked in the card's menu is the user's preference, as one picked in Settings is.
    model_.onSelectPosition = [](ShelfDockGeometry::Position position) {
        Preferences::setShelfPosition(position);
    };
    observerToken_ = model_.observe([this](ShelfModel::Property) {
        // Several changes in a row share one refit: three changes before the queue runs leave one
        // queued call, which sees the final state.
        if (fitPending_)
            return;
        fitPending_ = true;
        // The view is destroyed with the window this object owns, so a cleared pointer tells the
        // queued call not to touch `this`.
        mainQueue_.async([weak = QPointer<ShelfView>(view_), this] {
            if (weak)
                fitToContent();
        });
    });
    fitToContent();
}

ShelfCardWindow::~ShelfCardWindow() {
    model_.stopObserving(observerToken_);
    model_.onRequestHide = nullptr;
    model_.onSelectPosition = nullptr;
}

void ShelfCardWindow::fitToContent() {
    // Cleared first, so a change made during the fit can queue another.
    fitPending_ = false;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    const Rect visible{0, 0, double(available.width()), double(available.height())};
    // Only the size counts here: the window manager places the window.
    const Rect finder{visible.width / 4, visible.height / 4, visible.width / 2, visible.height / 2};
    // The geometry needs a file-manager window to dock to, so it gets a centred one half the
    // screen's size: on 1280 by 800, 640 by 400 at (320, 200).
    const auto layout = ShelfDockGeometry::shelfLayout(
        model_.shelfPosition(), static_cast<long long>(model_.items().size()), model_.emptyUntucked(),
        model_.isCollapsed(), model_.expandedContentHeight(), model_.showsDestinationLine(), finder, visible,
        std::nullopt);
    model_.syncDockEdge(layout.edge);
    window_->setFixedSize(int(layout.frame.width), int(layout.frame.height));
}

void ShelfCardWindow::showShelf(const std::optional<std::string>&, bool) {
    // Refreshed before fitting, so the size is worked out from the current items. Neither argument
    // affects this window.
    model_.refreshMissingItems();
    model_.refreshSavedSets();
    fitToContent();
    window_->orderFrontRegardless();
    window_->activateWindow();
}

// The first set with the id ends the search; an unknown id is only logged.
void ShelfCardWindow::reopenSavedSet(const std::string& id) {
    for (const auto& set : model_.savedSets()) {
        if (set.id == id) {
            model_.reopenWorkspace(set);
            return;
        }
    }
    VTLog::write("shelf set: reopen id=" + id + " not found");
}

void ShelfCardWindow::applyPositionPreference() {
    // The model's observer refits the window to the new position's shape.
    model_.selectPosition(Preferences::shelfPosition());
}

bool ShelfCardWindow::isShelfVisible() const {
    return window_->isVisible();
}

void ShelfCardWindow::hideShelf() {
    window_->hide();
}

} // namespace veltrip
