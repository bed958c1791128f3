#pragma once

#include "Veltrip/Shelf/ShelfModel.h"

#include "VeltripCore/Shelf/FolderPeek.h"
#include "VeltripCore/Shelf/ShelfDragPolicy.h"
#include "VeltripCore/Shelf/ShelfRowPeekState.h"
#include "VeltripPlatform/MainQueue.h"
#include "VeltripPlatform/Scheduler.h"
#include "VeltripPlatform/SerialQueue.h"

#include "VeltripDesktop/FileDragSource.h"

#include "Veltrip/Shelf/ShelfTableView.h"

#include <QAbstractListModel>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QMenu;

namespace veltrip {

// The link between the Shelf's rows list and its model: mirrors the items, names, missing marks and
// selection into the list and the selection back, sizes the rows (an expanded folder grows by its
// peek strip), publishes the extra height of expanded rows, and carries out the rows' menu, keys and
// drags. Rows cost nothing until they are painted: folder tests are made for painted rows only.
class ShelfRowsTable : public QAbstractListModel {
    Q_OBJECT

public:
    // Lists a folder off the main thread and hands the result to `done` on the main queue.
    using PeekLoader =
        std::function<void(const std::string& path, std::function<void(FolderPeek::Result)> done)>;
    // A drag of these paths with their icon; hands `ended` the operation mask the destination
    // reported once it has (copy 1, link 2, generic 4 when it took the drop without saying what it
    // did, move 16, none 0).
    using DragRunner =
        std::function<void(const std::vector<std::string>& paths, std::function<void(unsigned)> ended)>;

    static constexpr long long peekCap = 8;

    // Without a loader, folders are listed on a worker of the table's own.
    // The scheduler times the marquee's autoscroll.
    ShelfRowsTable(ShelfModel& model, MainQueue& mainQueue, Scheduler& scheduler, PeekLoader loader = {});
    ~ShelfRowsTable() override;

    // Builds the list once; the caller's layout owns it.
    ShelfTableView* makeTableView(QWidget* parent);
    ShelfTableView* tableView() const { return tableView_; }
    ShelfModel& model() const { return model_; }
    Scheduler& scheduler() const { return scheduler_; }

    // After any change of the model: reloads when the rows or the missing marks changed, reflects
    // the model's selection, and publishes the extra height on the next turn of the main queue.
    void sync();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const Shelf::Item* itemAt(int row) const;
    QString displayName(int row) const;
    bool isMissing(int row) const;
    // The path is an existing folder; asked of the disk once per row until the next reload.
    bool isFolder(int row) const;
    bool canExpand(int row) const { return isFolder(row) && !isMissing(row); }
    double rowHeight(const Shelf::Item& item) const;
    bool isRowExpanded(int row) const;
    ShelfRowPeekState peekState(const Shelf::Item& item) const;
    void toggleExpanded(const std::string& id);
    // The tooltip of a row's body.
    QString gestureTip() const;

    // The rows' context menu; the caller shows it and deletes it. None for a row outside the items.
    QMenu* contextMenu(int row, QWidget* parent);
    std::set<std::string> actedOnIDs(int clickedRow) const;
    void removeSelected();
    void removeClicked();
    void copyToDesktopClicked();
    void revealClicked();
    void openClicked();
    void imageToolsClicked();

    // Dragging rows out as file URLs. No rows go while Ctrl or Alt is held (the gesture selects
    // instead), and missing rows, or rows whose file is found gone as the drag would start, never go.
    std::optional<std::string> dragPathForRow(int row) const;
    void dragRows(const std::vector<int>& rows);
    void setDragRunner(DragRunner runner) { dragRunner_ = std::move(runner); }
    bool hasActiveDragPlan() const { return activeDragPlan_.has_value(); }

    // The list's selection changed (by the user, never by `sync`).
    void tableSelectionChanged();

private:
    void reload();
    void reflectSelectionFromModel();
    void refreshExpansion(int row);
    void publishExpandedExtraHeight();
    void applyRowHeights();
    void updateScroller();
    std::vector<int> selectedRows() const;
    bool isRowSelected(int row) const;
    int rowOf(const std::string& id) const;
    void dragWillBegin(ShelfDragPolicy::Plan plan);
    // The operation mask and the window that took the drop, where known.
    using DragEnded = std::function<void(unsigned, std::optional<std::uint32_t>)>;
    void dragEnded(unsigned generation, unsigned operationMask, std::optional<std::uint32_t> dropWindow);
    void runDrag(const std::vector<std::string>& paths, DragEnded ended);

    ShelfModel& model_;
    MainQueue& mainQueue_;
    Scheduler& scheduler_;
    PeekLoader peekLoader_;
    DragRunner dragRunner_;
    std::unique_ptr<FileDragSource> dragSource_;
    // Which drag the plan belongs to: a drag's end reported after a newer drag began only logs.
    unsigned dragGeneration_ = 0;
    QPointer<ShelfTableView> tableView_;
    // The items as the list was last told of them: between a change of the model and the next sync
    // the list keeps asking about these.
    std::vector<Shelf::Item> rowItems_;
    std::vector<std::string> rowDisplayNames_;
    std::optional<ShelfDragPolicy::Plan> activeDragPlan_;
    bool isSyncingSelection_ = false;
    int menuRow_ = -1;
    std::set<std::string> expandedFolderIDs_;
    std::map<std::string, FolderPeek::Result> peekCache_;
    std::set<std::string> peekLoading_;
    std::set<std::string> missingIDs_;
    mutable std::map<std::string, bool> folderTests_;
    bool publishPending_ = false;
    std::unique_ptr<SerialQueue> peekQueue_;
};

} // namespace veltrip
