#pragma once

#include "Veltrip/Shelf/ShelfModel.h"
#include "Veltrip/Shelf/ShelfRowsTable.h"

#include "VeltripCore/SetupHealth/SetupHealthSettingsPane.h"
#include "VeltripPlatform/AlertPresenter.h"
#include "VeltripPlatform/MainQueue.h"
#include "VeltripPlatform/Scheduler.h"
#include "VeltripPlatform/Workspace.h"

#include <QWidget>

#include <functional>
#include <string_view>

class QLabel;
class QMenu;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace veltrip {

class ElidingLabel;
class ShelfClickArea;
class ShelfTableView;

// The Shelf card: the content of the Shelf's window, drawn over the one `ShelfModel` in one of four
// faces (the empty tab, the untucked empty card, the collapsed rail, the populated card with its
// header, rows and footer). It is the one drop destination of the Shelf and highlights while a drag
// hovers. It decides nothing about its window's size or place: the window follows the same model
// (items, collapse, expanded height, destination line) and gives the card whatever frame it chooses;
// `faceChanged` says when the face switched.
class ShelfView : public QWidget {
    Q_OBJECT

public:
    enum class Face { emptyTab, untuckedEmptyCard, collapsedRail, populatedCard };

    struct Services {
        MainQueue& mainQueue;
        Scheduler& scheduler;
        // The save-set and new-folder prompts.
        AlertPresenter& alerts;
        // Opens the destination folder.
        Workspace& workspace;
        // The permission hints' "Open Settings": `accessibility` asks for access first, `automation`
        // opens the settings page; nothing happens without it.
        std::function<void(SetupHealthSettingsPane)> openSettings;
        // Folder peeks are listed through it; the rows table's own worker when empty.
        ShelfRowsTable::PeekLoader peekLoader;
    };

    ShelfView(ShelfModel& model, Services services, QWidget* parent = nullptr);
    ~ShelfView() override;

    static Face faceFor(const ShelfModel& model);
    Face face() const { return face_; }
    bool isDropTarget() const { return isDropTarget_; }
    // Header only: a collapsed card that does not collapse to the rail.
    bool showsHeaderOnly() const;
    int footerHeight() const;
    bool actionsShowIcons() const { return actionsShowIcons_; }

    ShelfModel& model() const { return model_; }
    ShelfRowsTable& rows() { return rows_; }
    ShelfTableView* tableView() const { return table_; }
    // Rebuilt from the model each time it opens.
    QMenu* overflowMenu();
    // Draws the model's current state now instead of on the next turn of the main queue.
    void refresh();

signals:
    void faceChanged(veltrip::ShelfView::Face face);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A footer row that says why the folder cannot be seen, with the button that helps where one can.
    struct Hint {
        QWidget* row = nullptr;
        ElidingLabel* label = nullptr;
        QToolButton* button = nullptr;

        void show(bool shown, const QString& text, const QString& action, const QString& tip);
    };

    QWidget* buildEmptyTab(bool horizontal);
    QWidget* buildUntuckedCard();
    QWidget* buildRail();
    QWidget* buildCard();
    QWidget* buildHeader();
    QWidget* buildFooter();
    QToolButton* makeOverflowButton(QWidget* parent);
    void rebuildOverflowMenu();
    void scheduleRefresh();
    void refreshFooter();
    void fitActions();
    void setDropTarget(bool target);
    void promptSaveSet();
    void promptNewFolder();
    bool canTransfer() const;
    void openDestination();

    ShelfModel& model_;
    Services services_;
    ShelfRowsTable rows_;
    int observerToken_ = 0;
    bool refreshPending_ = false;
    Face face_ = Face::emptyTab;
    bool isDropTarget_ = false;
    bool actionsShowIcons_ = true;

    QStackedLayout* faces_ = nullptr;
    QWidget* emptyTabRow_ = nullptr;
    QWidget* emptyTabColumn_ = nullptr;
    QWidget* untucked_ = nullptr;
    QWidget* rail_ = nullptr;
    QWidget* card_ = nullptr;
    QWidget* dropHighlight_ = nullptr;
    QMenu* overflowMenu_ = nullptr;

    QLabel* emptyRowChevron_ = nullptr;
    QLabel* emptyColumnChevron_ = nullptr;
    ShelfClickArea* untuckChevron_ = nullptr;
    QLabel* untuckChevronImage_ = nullptr;
    ShelfClickArea* untuckTray_ = nullptr;
    QLabel* railCount_ = nullptr;
    QLabel* railChevron_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QToolButton* collapseButton_ = nullptr;
    QWidget* rowsSection_ = nullptr;
    ShelfTableView* table_ = nullptr;
    QWidget* footer_ = nullptr;
    QWidget* destinationLine_ = nullptr;
    QLabel* destinationName_ = nullptr;
    ElidingLabel* destinationPath_ = nullptr;
    QToolButton* destinationOpen_ = nullptr;
    Hint unseenHint_;
    Hint accessibilityHint_;
    Hint folderHint_;
    Hint viewHint_;
    QPushButton* moveHere_ = nullptr;
    QPushButton* copyHere_ = nullptr;
    QPushButton* newFolder_ = nullptr;
};

} // namespace veltrip
