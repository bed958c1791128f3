/*
 * Feeds the Shelf's table view from a private copy of the model's items and passes the user's
 * selection, menu choices, folder peeks and drags back to the ShelfModel. Nothing is shown until
 * makeTableView has run; after that, sync brings the rows in line with the model, resetting the
 * table only when the list of ids or the missing marks differ. Expansion, peek results and folder
 * tests are keyed by item id, since row numbers change when the list does. Peeks and drags finish
 * through callbacks, so each looks again at whether its row or its drag is still the current one
 * before acting.
 */
#include "Veltrip/Shelf/ShelfRowsTable.h"

#include "Veltrip/QtText.h"
#include "Veltrip/Shelf/ShelfFileIcon.h"
#include "Veltrip/Shelf/ShelfRowsAccessible.h"
#include "Veltrip/Shelf/ShelfTableView.h"

#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Channel/VTLog.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelection>
#include <QMenu>
#include <QScrollBar>
#include <QUrl>

#include <fmt/format.h>
#include <sys/stat.h>

namespace veltrip {

namespace {

// Follows links, so a link to a folder counts as a folder. A path that cannot be examined, such as
// one that has vanished, counts as no folder.
bool isDirectoryOnDisk(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Asks the window system for the keys held at this moment, not those of the last event Qt
// delivered.
bool selectingModifierHeld() {
    return (QGuiApplication::queryKeyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0;
}

// The operation a drop reported, as the mask the log and the classification use.
unsigned operationMask(FileDragSource::Outcome outcome) {
    switch (outcome) {
    case FileDragSource::Outcome::copied:
        return 1;
    case FileDragSource::Outcome::linked:
        return 2;
    // Bit 4 is neither the copy nor the move bit, so classify turns an unconfirmed drop into
    // ambiguous, as it does a link.
    case FileDragSource::Outcome::unconfirmed:
        return 4;
    case FileDragSource::Outcome::moved:
        return 16;
    case FileDragSource::Outcome::refused:
        return 0;
    }
    return 0;
}

// Move is tested first, so a mask with both bits, 17, counts as a move. Zero is a cancelled drag,
// and a mask such as 2 or 4 with neither bit is ambiguous.
ShelfDragPolicy::CompletionOperation classify(unsigned mask) {
    if ((mask & 16) != 0)
        return ShelfDragPolicy::CompletionOperation::move;
    if ((mask & 1) != 0)
        return ShelfDragPolicy::CompletionOperation::copy;
    if (mask == 0)
        return ShelfDragPolicy::CompletionOperation::cancelled;
    return ShelfDragPolicy::CompletionOperation::ambiguous;
}

// Order counts: the same ids in another order are a different list, so a reordering makes sync
// replace the rows.
bool sameIDs(const std::vector<Shelf::Item>& rows, const std::vector<Shelf::Item>& items) {
    if (rows.size() != items.size())
        return false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].id != items[i].id)
            return false;
    }
    return true;
}

} // namespace

ShelfRowsTable::ShelfRowsTable(ShelfModel& model, MainQueue& mainQueue, Scheduler& scheduler,
                               PeekLoader loader)
    : model_(model), mainQueue_(mainQueue), scheduler_(scheduler), peekLoader_(std::move(loader)) {
    // Without a loader from the caller, folders are read on a serial queue of the table's own, so
    // a slow folder does not hold up the main thread.
    if (!peekLoader_) {
        peekQueue_ = std::make_unique<SerialQueue>("com.olvane.veltrip.shelf.peek");
        // The loader holds the queue as a plain pointer, valid because the table owns both.
        // `mainQueue` is held by reference and must outlive the work queued here.
        peekLoader_ = [queue = peekQueue_.get(), &mainQueue](const std::string& path,
                                                             std::function<void(FolderPeek::Result)> done) {
            queue->async([path, done = std::move(done), &mainQueue] {
                auto result = FolderPeek::enumerate(path, peekCap);
                // The result goes back through the main queue because the callback changes the
                // table's maps and its view.
                mainQueue.async([done, result = std::move(result)] { done(result); });
            });
        };
    }
}

ShelfRowsTable::~ShelfRowsTable() = default;

// Makes the view once. A later call returns the same view and ignores the parent it is given.
ShelfTableView* ShelfRowsTable::makeTableView(QWidget* parent) {
    if (tableView_)
        return tableView_;
    // The rows are filled before the view gets this model, so the view finds them complete when it
    // is attached.
    rowItems_ = model_.items();
    rowDisplayNames_ = Shelf::displayNames(rowItems_);
    missingIDs_ = model_.missingItemIDs();
    ShelfRowsAccessible::install();
    auto* view = new ShelfTableView(*this, parent);
    view->setModel(this);
    // The view gets its selection model from setModel, so this connection has to come after it.
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { tableSelectionChanged(); });
    tableView_ = view;
    reflectSelectionFromModel();
    updateScroller();
    return view;
}

// Brings the table in line with the model's items, missing marks and selection. Without a view
// there is nothing to update, and makeTableView reads the model's present state itself.
void ShelfRowsTable::sync() {
    if (!tableView_)
        return;
    const auto& items = model_.items();
    if (sameIDs(rowItems_, items)) {
        if (model_.missingItemIDs() != missingIDs_)
            reload();
    } else {
        std::set<std::string> ids;
        for (const auto& item : items)
            ids.insert(item.id);
        // Drops what was kept for items that left the list. A peek still loading for one of them
        // finds no row when it arrives and is discarded.
        std::erase_if(expandedFolderIDs_, [&](const std::string& id) { return ids.count(id) == 0; });
        std::erase_if(peekLoading_, [&](const std::string& id) { return ids.count(id) == 0; });
        std::erase_if(peekCache_, [&](const auto& entry) { return ids.count(entry.first) == 0; });
        // Rows and display names change together between the begin and end of the reset, so the
        // view never reads a name that belongs to another row.
        beginResetModel();
        rowItems_ = items;
        rowDisplayNames_ = Shelf::displayNames(rowItems_);
        // Clearing the answers makes isFolder ask the disk again for each row after a reset.
        folderTests_.clear();
        endResetModel();
        // The view keeps heights by row number while expansion is kept by id, so the heights are
        // set again once the items have their new rows.
        applyRowHeights();
    }
    // Copied only after the comparison above, which needs the marks as they were at the last sync.
    missingIDs_ = model_.missingItemIDs();
    // A reset empties the view's selection without a selectionChanged signal, so the model's
    // selection survives and is put back here.
    reflectSelectionFromModel();
    tableView_->viewport()->update();
    updateScroller();
    // Several syncs before the queue runs share one posting. Waiting for a later turn also keeps
    // sync from changing a model property while it is itself running.
    if (!publishPending_) {
        publishPending_ = true;
        mainQueue_.async([weak = QPointer<ShelfRowsTable>(this)] {
            if (!weak)
                return;
            // Cleared before publishing, so a sync that follows from the new height can post
            // again.
            weak->publishPending_ = false;
            weak->publishExpandedExtraHeight();
        });
    }
}

// Same rows, drawn afresh: used when only the missing marks changed. A missing folder shows no
// peek, so its height has to be worked out again too.
void ShelfRowsTable::reload() {
    beginResetModel();
    folderTests_.clear();
    endResetModel();
    applyRowHeights();
}

void ShelfRowsTable::applyRowHeights() {
    for (const auto& id : expandedFolderIDs_) {
        const int row = rowOf(id);
        if (row >= 0)
            tableView_->setRowHeight(row, static_cast<int>(rowHeight(rowItems_[std::size_t(row)])));
    }
}

void ShelfRowsTable::updateScroller() {
    // Ten rows with no folder open show no scroll bar; the eleventh row or one expanded folder
    // allows it, and it then appears only if the rows overflow.
    const bool scrolls = rowItems_.size() > 10 || !expandedFolderIDs_.empty();
    tableView_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

int ShelfRowsTable::rowCount(const QModelIndex& parent) const {
    // The rows are a flat list, so a valid parent index has no children.
    return parent.isValid() ? 0 : static_cast<int>(rowItems_.size());
}

QVariant ShelfRowsTable::data(const QModelIndex& index, int role) const {
    const Shelf::Item* item = itemAt(index.row());
    if (item == nullptr || index.column() != 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return displayName(index.row());
    case Qt::ToolTipRole:
        return gestureTip();
    case Qt::UserRole:
        return QString::fromStdString(item->path);
    default:
        return {};
    }
}

Qt::ItemFlags ShelfRowsTable::flags(const QModelIndex& index) const {
    if (itemAt(index.row()) == nullptr)
        return Qt::NoItemFlags;
    // Rows can be dragged out but are no drop targets themselves, as Qt::ItemIsDropEnabled is left
    // out.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

// The pointer leads into `rowItems_` and is good only until sync replaces the rows. Code that
// calls the model should copy the item or its id first.
const Shelf::Item* ShelfRowsTable::itemAt(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rowItems_.size())
        return nullptr;
    return &rowItems_[std::size_t(row)];
}

QString ShelfRowsTable::displayName(int row) const {
    if (row >= 0 && static_cast<std::size_t>(row) < rowDisplayNames_.size())
        return QString::fromStdString(rowDisplayNames_[std::size_t(row)]);
    const Shelf::Item* item = itemAt(row);
    if (item == nullptr)
        return {};
    // Fallback for a row without a prepared name: the part after the last slash, so "/a/b.txt"
    // gives "b.txt".
    const auto slash = item->path.find_last_of('/');
    return QString::fromStdString(slash == std::string::npos ? item->path : item->path.substr(slash + 1));
}

bool ShelfRowsTable::isMissing(int row) const {
    const Shelf::Item* item = itemAt(row);
    // Reads the model's present marks, not `missingIDs_`, which is only the copy sync compares
    // against.
    return item != nullptr && model_.missingItemIDs().count(item->id) != 0;
}

bool ShelfRowsTable::isFolder(int row) const {
    const Shelf::Item* item = itemAt(row);
    if (item == nullptr)
        return false;
    // The first question about an item costs one stat; the answer is then reused until the next
    // reset.
    auto found = folderTests_.find(item->id);
    if (found == folderTests_.end())
        found = folderTests_.emplace(item->id, isDirectoryOnDisk(item->path)).first;
    return found->second;
}

double ShelfRowsTable::rowHeight(const Shelf::Item& item) const {
    // A missing item keeps the plain height even while its id is still marked expanded, so its
    // peek comes back if the file does.
    if (expandedFolderIDs_.count(item.id) == 0 || model_.missingItemIDs().count(item.id) != 0)
        return FolderPeek::baseRowHeight;
    if (auto cached = peekCache_.find(item.id); cached != peekCache_.end())
        return FolderPeek::rowHeight(FolderPeek::baseRowHeight, cached->second);
    // Expanded but not loaded yet: room for the strip of an empty peek, replaced by the real
    // height when the result arrives.
    return FolderPeek::baseRowHeight + FolderPeek::peekStripHeight(0, false);
}

bool ShelfRowsTable::isRowExpanded(int row) const {
    const Shelf::Item* item = itemAt(row);
    return item != nullptr && expandedFolderIDs_.count(item->id) != 0;
}

ShelfRowPeekState ShelfRowsTable::peekState(const Shelf::Item& item) const {
    // The same tests in the same order as rowHeight, so the state drawn matches the height
    // reserved for it.
    if (expandedFolderIDs_.count(item.id) == 0 || model_.missingItemIDs().count(item.id) != 0)
        return ShelfRowPeekState::collapsed();
    if (auto cached = peekCache_.find(item.id); cached != peekCache_.end())
        return ShelfRowPeekState::loaded(cached->second);
    return ShelfRowPeekState::loading();
}

void ShelfRowsTable::toggleExpanded(const std::string& id) {
    if (!tableView_)
        return;
    const int row = rowOf(id);
    if (row < 0)
        return;
    const Shelf::Item item = rowItems_[std::size_t(row)];
    // Asks the disk directly, not the kept folder test, because the folder may have gone since the
    // row was last drawn.
    if (!isDirectoryOnDisk(item.path) || model_.missingItemIDs().count(id) != 0)
        return;
    if (expandedFolderIDs_.count(id) != 0) {
        // Collapsing leaves `peekCache_` alone, so opening the folder again shows the earlier
        // listing with no new read.
        expandedFolderIDs_.erase(id);
        refreshExpansion(row);
        updateScroller();
        return;
    }
    expandedFolderIDs_.insert(id);
    // A folder closed and reopened during its first read is still in `peekLoading_`, so no second
    // read is started.
    if (peekCache_.count(id) == 0 && peekLoading_.count(id) == 0) {
        // Marked before the loader is called: a loader that answers at once would otherwise erase
        // the id first and leave it marked as loading.
        peekLoading_.insert(id);
        peekLoader_(item.path, [weak = QPointer<ShelfRowsTable>(this), id](FolderPeek::Result result) {
            if (!weak)
                return;
            weak->peekLoading_.erase(id);
            // The row is looked up again by id, since items may have come, gone or moved during
            // the read.
            const int at = weak->rowOf(id);
            if (at < 0)
                return; // the item left the Shelf meanwhile
            // Kept even if the folder was collapsed meanwhile, so the next opening needs no read;
            // only an expanded row is redrawn.
            weak->peekCache_[id] = std::move(result);
            if (weak->expandedFolderIDs_.count(id) != 0)
                weak->refreshExpansion(at);
        });
    }
    refreshExpansion(row);
    updateScroller();
}

void ShelfRowsTable::refreshExpansion(int row) {
    const Shelf::Item* item = itemAt(row);
    if (!tableView_ || item == nullptr)
        return;
    // The height is set before scrolling, so scrollTo brings the whole taller row into view, peek
    // included.
    tableView_->setRowHeight(row, static_cast<int>(rowHeight(*item)));
    publishExpandedExtraHeight();
    tableView_->viewport()->update();
    if (expandedFolderIDs_.count(item->id) != 0)
        tableView_->scrollTo(index(row));
}

// Tells the model how much height the open peeks add beyond plain rows. A loaded folder adds its
// row height less the base height, one still loading adds the empty strip, and collapsed or
// missing ones add nothing.
void ShelfRowsTable::publishExpandedExtraHeight() {
    double total = 0;
    for (const auto& item : model_.items()) {
        if (expandedFolderIDs_.count(item.id) == 0 || model_.missingItemIDs().count(item.id) != 0)
            continue;
        if (auto cached = peekCache_.find(item.id); cached != peekCache_.end())
            total +=
                FolderPeek::rowHeight(FolderPeek::baseRowHeight, cached->second) - FolderPeek::baseRowHeight;
        else
            total += FolderPeek::peekStripHeight(0, false);
    }
    model_.setExpandedContentHeight(std::max(total, 0.0));
}

QString ShelfRowsTable::gestureTip() const {
    const std::string into =
        "Drag a row out to copy it into a " + model_.fileManager().beforeNoun() + " window";
    // Selecting by dragging across rows is mentioned only when there are at least two rows to
    // select.
    if (rowItems_.size() < 2)
        return qtText(into + ".");
    return qtText(into + ", or hold Ctrl and drag across rows to select several.");
}

int ShelfRowsTable::rowOf(const std::string& id) const {
    for (std::size_t row = 0; row < rowItems_.size(); ++row) {
        if (rowItems_[row].id == id)
            return static_cast<int>(row);
    }
    return -1;
}

std::vector<int> ShelfRowsTable::selectedRows() const {
    std::vector<int> rows;
    if (!tableView_)
        return rows;
    for (const QItemSelectionRange& range : tableView_->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    // The ranges may come in any order: 5 to 6 followed by 2 gives 2, 5, 6.
    // reflectSelectionFromModel relies on this order when it compares lists.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool ShelfRowsTable::isRowSelected(int row) const {
    return tableView_ && tableView_->selectionModel()->isRowSelected(row, QModelIndex());
}

void ShelfRowsTable::reflectSelectionFromModel() {
    if (!tableView_)
        return;
    // The model may still hold ids of items that are gone; going through the rows leaves those
    // out.
    const auto& selected = model_.selectedIDs();
    std::vector<int> wanted;
    for (std::size_t row = 0; row < rowItems_.size(); ++row) {
        if (selected.count(rowItems_[row].id) != 0)
            wanted.push_back(static_cast<int>(row));
    }
    // Both lists are ascending, so equal lists mean equal selections and the view is left
    // untouched.
    if (wanted == selectedRows())
        return;
    QItemSelection selection;
    // Neighbouring rows are joined into one range: 1, 2, 3, 7 becomes 1 to 3 and 7 alone.
    for (std::size_t i = 0; i < wanted.size();) {
        std::size_t end = i;
        while (end + 1 < wanted.size() && wanted[end + 1] == wanted[end] + 1)
            ++end;
        selection.select(index(wanted[i]), index(wanted[end]));
        i = end + 1;
    }
    // The selection model signals during the select call. The flag makes tableSelectionChanged
    // ignore that signal, so the model's own selection is not written back to it.
    isSyncingSelection_ = true;
    tableView_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    isSyncingSelection_ = false;
}

void ShelfRowsTable::tableSelectionChanged() {
    if (isSyncingSelection_ || !tableView_)
        return;
    std::set<std::string> ids;
    for (int row : selectedRows()) {
        if (const Shelf::Item* item = itemAt(row))
            ids.insert(item->id);
    }
    model_.select(ids);
    tableView_->viewport()->update();
}

// The items a menu choice applies to. With rows 2 and 3 selected, a click on 3 means both, while a
// click on 5 means 5 alone and leaves the selection as it is.
std::set<std::string> ShelfRowsTable::actedOnIDs(int clickedRow) const {
    const Shelf::Item* clicked = itemAt(clickedRow);
    if (clicked == nullptr)
        return {};
    const auto rows = selectedRows();
    if (isRowSelected(clickedRow) && rows.size() > 1) {
        std::set<std::string> ids;
        for (int row : rows) {
            if (const Shelf::Item* item = itemAt(row))
                ids.insert(item->id);
        }
        return ids;
    }
    return {clicked->id};
}

QMenu* ShelfRowsTable::contextMenu(int row, QWidget* parent) {
    const Shelf::Item* item = itemAt(row);
    if (item == nullptr)
        return nullptr;
    // The menu's actions take no argument and find their row here when triggered, so this must be
    // set before the menu is shown.
    menuRow_ = row;
    const std::size_t count = tableView_ ? selectedRows().size() : 1;
    const bool several = count > 1 && isRowSelected(row);
    auto* menu = new QMenu(parent);
    const auto entry = [&](const QString& title, void (ShelfRowsTable::*action)()) {
        QAction* added = menu->addAction(title);
        connect(added, &QAction::triggered, this, action);
    };
    entry(several ? QStringLiteral("Remove %1 Items").arg(count) : QStringLiteral("Remove"),
          &ShelfRowsTable::removeClicked);
    // The other entries all need the file itself, so a missing item can only be removed.
    if (isMissing(row))
        return menu;
    entry(several ? QStringLiteral("Copy %1 Items to Desktop").arg(count) : QStringLiteral("Copy to Desktop"),
          &ShelfRowsTable::copyToDesktopClicked);
    const std::string fileManager = model_.fileManager().inTitle();
    entry(qtText("Show in " + fileManager), &ShelfRowsTable::revealClicked);
    if (isDirectoryOnDisk(item->path))
        entry(qtText("Open in " + fileManager), &ShelfRowsTable::openClicked);
    const auto acted = actedOnIDs(row);
    // `images` counts every item acted on, image or not; `allImages` then decides. Three items
    // with one text file among them get no image entry.
    std::size_t images = 0;
    bool allImages = true;
    for (const auto& candidate : model_.items()) {
        if (acted.count(candidate.id) == 0)
            continue;
        ++images;
        allImages = allImages && model_.isImage(candidate);
    }
    if (images > 0 && allImages)
        entry(images == 1 ? QStringLiteral("Resize or Convert Images…")
                          : QStringLiteral("Resize or Convert %1 Images…").arg(images),
              &ShelfRowsTable::imageToolsClicked);
    return menu;
}

void ShelfRowsTable::removeSelected() {
    if (!tableView_)
        return;
    // The ids are gathered in full before the model is called, as removing items changes the rows
    // they are read from.
    std::set<std::string> ids;
    for (int row : selectedRows()) {
        if (const Shelf::Item* item = itemAt(row))
            ids.insert(item->id);
    }
    model_.removeItems(ids);
}

void ShelfRowsTable::removeClicked() {
    const Shelf::Item* item = itemAt(menuRow_);
    if (item == nullptr)
        return;
    // A row within a larger selection removes all of it, matching the count in the menu's title. A
    // single item is passed as a copy, because the pointer into `rowItems_` may not outlast the
    // change.
    if (isRowSelected(menuRow_) && selectedRows().size() > 1)
        removeSelected();
    else
        model_.remove(Shelf::Item(*item));
}

void ShelfRowsTable::copyToDesktopClicked() {
    const Shelf::Item* item = itemAt(menuRow_);
    if (item == nullptr)
        return;
    if (isRowSelected(menuRow_) && selectedRows().size() > 1) {
        std::set<std::string> ids;
        for (int row : selectedRows()) {
            if (const Shelf::Item* selected = itemAt(row))
                ids.insert(selected->id);
        }
        model_.copyToDesktop(ids);
    } else {
        model_.copyToDesktop({item->id});
    }
}

void ShelfRowsTable::revealClicked() {
    if (const Shelf::Item* item = itemAt(menuRow_))
        model_.reveal(Shelf::Item(*item));
}

void ShelfRowsTable::openClicked() {
    if (const Shelf::Item* item = itemAt(menuRow_))
        model_.openInFinder(Shelf::Item(*item));
}

void ShelfRowsTable::imageToolsClicked() {
    // Worked out when the entry is chosen, from the selection at that time.
    model_.runImageTools(actedOnIDs(menuRow_));
}

std::optional<std::string> ShelfRowsTable::dragPathForRow(int row) const {
    // With Ctrl or Alt held, a press and drag is meant to select rows, so no path is offered and
    // no file drag starts.
    if (selectingModifierHeld())
        return std::nullopt;
    const Shelf::Item* item = itemAt(row);
    if (item == nullptr || model_.missingItemIDs().count(item->id) != 0)
        return std::nullopt;
    return item->path;
}

// Runs one drag from the check of its rows to the report of its outcome. Rows that dragPathForRow
// refuses are dropped, and with none left nothing starts.
void ShelfRowsTable::dragRows(const std::vector<int>& rows) {
    std::vector<std::string> ids;
    for (int row : rows) {
        if (dragPathForRow(row))
            ids.push_back(itemAt(row)->id);
    }
    if (ids.empty())
        return;
    // The disk is asked before a target is offered anything: a row whose file is gone is marked
    // Missing and left out, and with nothing left no drag starts.
    auto plan = model_.dragPlan(ids);
    if (plan.isEmpty())
        return;
    // Copied out first, because the plan is moved into dragWillBegin on the next line and kept
    // there until the drag ends.
    const std::vector<std::string> paths = plan.paths;
    dragWillBegin(std::move(plan));
    // The generation is captured after dragWillBegin has raised it, so the callback carries this
    // drag's own number.
    runDrag(paths,
            [this, generation = dragGeneration_](unsigned mask, std::optional<std::uint32_t> dropWindow) {
                dragEnded(generation, mask, dropWindow);
            });
}

void ShelfRowsTable::dragWillBegin(ShelfDragPolicy::Plan plan) {
    ++dragGeneration_;
    activeDragPlan_ = std::move(plan);
    const bool active = QGuiApplication::applicationState() == Qt::ApplicationActive;
    // The app is the frontmost one exactly when it is active; no other application's name is known.
    VTLog::write(fmt::format("shelf drag: session started active={} frontmost={}", active,
                             active ? SharedPaths::appBundleID : "-"));
}

// An installed `dragRunner_` stands in for the desktop's drag and reports only a mask, so no drop
// window is known. `paths` must not be empty: the first one supplies the drag's icon.
void ShelfRowsTable::runDrag(const std::vector<std::string>& paths, DragEnded ended) {
    if (dragRunner_) {
        dragRunner_(paths, [ended = std::move(ended)](unsigned mask) { ended(mask, std::nullopt); });
        return;
    }
    QList<QUrl> urls;
    for (const auto& path : paths)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    // Made on the first real drag and reused for later ones.
    if (!dragSource_)
        dragSource_ = FileDragSource::forApplication();
    // The source reports only once the target has said what it did, which may be after a later drag
    // began here; it is ours, so nothing comes once the table is gone.
    dragSource_->start(
        tableView_->window()->windowHandle(), urls,
        ShelfFileIcon::forPath(paths.front(), isDirectoryOnDisk(paths.front())).pixmap(32, 32),
        [ended = std::move(ended)](FileDragSource::Outcome outcome, std::optional<std::uint32_t> dropWindow) {
            // Turned into a mask here, so dragEnded handles both kinds of runner alike.
            ended(operationMask(outcome), dropWindow);
        });
}

void ShelfRowsTable::dragEnded(unsigned generation, unsigned operationMask,
                               std::optional<std::uint32_t> dropWindow) {
    const bool active = QGuiApplication::applicationState() == Qt::ApplicationActive;
    VTLog::write(fmt::format("shelf drag: session ended op={} active={}", operationMask, active));
    // If drag 1 reports after drag 2 has begun, its generation 1 no longer equals 2: the ending is
    // logged, but the plan now held belongs to drag 2 and is left alone.
    if (generation != dragGeneration_ || !activeDragPlan_)
        return;
    const auto plan = std::move(*activeDragPlan_);
    // Moving the plan out does not empty the optional. The reset does, so a second report for the
    // same drag stops at the check above and completeDrag runs once.
    activeDragPlan_.reset();
    model_.completeDrag(plan, classify(operationMask), dropWindow);
}

} // namespace veltrip
