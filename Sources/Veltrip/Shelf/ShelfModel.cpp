/*
 * Changes to the item list are built in a local value, handed to assign(), which tells the
 * observers and then stores it, and finally written out by save(). The selection and missing marks
 * refer to items by id, so they are trimmed or recomputed once the list has changed. A drag adds a
 * second path: dragPlan() records file identities, completeDrag() picks the folder to search, and
 * repeated looks on the main queue rewrite the rows of files that turn up there.
 */
#include "Veltrip/Shelf/ShelfModel.h"

#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Foundation/LogFormat.h"
#include "VeltripCore/Foundation/Text.h"

#include <QString>

#include <fmt/format.h>
#include <sys/stat.h>

namespace veltrip {

namespace {

// A path that is not UTF-8 shown with replacement characters, so the log stays readable text.
std::string printable(const std::string& path) {
    return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())).toStdString();
}

} // namespace

// An unreadable store is only flagged here; save() deals with the file. The missing marks are
// computed right after loading, when no observer is registered and no drag is being followed.
ShelfModel::ShelfModel(std::string storeURL, Services services)
    : shelfPosition_(Preferences::shelfPosition()), storeURL_(std::move(storeURL)),
      services_(std::move(services)), lifetime_(std::make_shared<ShelfModel*>(this)),
      desktopCopies_("com.olvane.veltrip.shelf.desktop-copy") {
    auto stored = Shelf::read(storeURL_);
    storeNeedsSettingAside_ = stored.state == Shelf::StoredItems::State::unreadable;
    items_ = std::move(stored.items);
    refreshMissingItems();
    savedSets_ = ShelfSets::load();
}

ShelfModel::~ShelfModel() = default;

int ShelfModel::observe(Observer observer) {
    // Tokens only count up, so a token from an ended observation does not match a later observer
    // by accident. The map's order means observers are told in the order they registered.
    const int token = nextObserverToken_++;
    observers_.emplace(token, std::move(observer));
    return token;
}

void ShelfModel::stopObserving(int token) {
    observers_.erase(token);
}

template <class T> void ShelfModel::assign(Property property, T& field, T value) {
    // A copy, so an observer may stop observing while it is told.
    const auto observers = observers_;
    // An observer that reads the model here still sees the old value. One removed by an earlier
    // observer in this loop is still told this time, because the loop runs over the copy.
    for (const auto& [token, observer] : observers)
        observer(property);
    field = std::move(value);
}

template <class T> void ShelfModel::assignIfChanged(Property property, T& field, T value) {
    if (field != value)
        assign(property, field, std::move(value));
}

void ShelfModel::setCollapsed(bool collapsed) {
    assignIfChanged(Property::isCollapsed, isCollapsed_, collapsed);
}

void ShelfModel::setEmptyUntucked(bool untucked) {
    assignIfChanged(Property::emptyUntucked, emptyUntucked_, untucked);
}

void ShelfModel::setExpandedContentHeight(double height) {
    assignIfChanged(Property::expandedContentHeight, expandedContentHeight_, height);
}

void ShelfModel::setFinderFolderBlocked(bool blocked) {
    assignIfChanged(Property::finderFolderBlocked, finderFolderBlocked_, blocked);
}

void ShelfModel::setFolderlessView(const std::optional<FolderlessView>& view) {
    assignIfChanged(Property::folderlessView, folderlessView_, view);
}

void ShelfModel::setAccessibilityNeeded(bool needed) {
    assignIfChanged(Property::accessibilityNeeded, accessibilityNeeded_, needed);
}

void ShelfModel::setFileManager(const FileManagerName& fileManager, bool tellsFolders) {
    if (tellsFolders != fileManagerTellsFolders_) {
        // Told as a change of the file manager, whose name the same texts carry.
        assign(Property::fileManager, fileManagerTellsFolders_, tellsFolders);
    }
    // When both the flag and the name differ, observers are told twice, once for each assignment.
    assignIfChanged(Property::fileManager, fileManager_, fileManager);
}

void ShelfModel::setWindowsUnseen(bool unseen) {
    assignIfChanged(Property::windowsUnseen, windowsUnseen_, unseen);
}

void ShelfModel::setShelfPosition(ShelfDockGeometry::Position position) {
    assignIfChanged(Property::shelfPosition, shelfPosition_, position);
}

bool ShelfModel::exists(const std::string& path) {
    struct stat info {};
    // Any failure of stat counts as missing, including a parent folder that may not be searched.
    return ::stat(path.c_str(), &info) == 0;
}

ShelfDrop::AddResult ShelfModel::add(const std::vector<std::string>& paths) {
    std::vector<std::string> storable;
    std::vector<std::string> refused;
    for (const auto& path : paths)
        (Shelf::canStore(path) ? storable : refused).push_back(path);
    if (!refused.empty()) {
        std::vector<std::string> shown;
        for (const auto& path : refused)
            shown.push_back(printable(path));
        VTLog::write("shelf: not added, not valid UTF-8: " + LogFormat::list(shown));
    }
    auto result = ShelfDrop::add(storable, items_, Date::now());
    // When nothing new was staged, observers stay silent and the file is not rewritten; the result
    // is still returned because restoreSet() reads its counts.
    if (result.items != items_) {
        assign(Property::items, items_, result.items);
        refreshMissingItems();
        save();
    }
    return result;
}

void ShelfModel::remove(const std::vector<std::string>& paths) {
    auto remaining = Shelf::removing(paths, items_);
    if (remaining == items_)
        return;
    assign(Property::items, items_, std::move(remaining));
    // Must follow the assignment, since the pruning reads the ids from items_ and would otherwise
    // keep those of the removed rows.
    pruneSelection();
    refreshMissingItems();
    save();
}

void ShelfModel::remove(const Shelf::Item& item) {
    // The item may be one of `items_` itself, which the first assignment replaces.
    const std::string id = item.id;
    assign(Property::items, items_, Shelf::removing(id, items_));
    auto selected = selectedIDs_;
    selected.erase(id);
    assign(Property::selectedIDs, selectedIDs_, std::move(selected));
    auto missing = missingItemIDs_;
    missing.erase(id);
    assign(Property::missingItemIDs, missingItemIDs_, std::move(missing));
    save();
}

void ShelfModel::removeItems(const std::set<std::string>& ids) {
    if (ids.empty())
        return;
    std::vector<Shelf::Item> remaining;
    for (const auto& item : items_) {
        // Ids that match no item have no effect; if none match, the list compares equal below and
        // nothing is told or saved.
        if (ids.count(item.id) == 0)
            remaining.push_back(item);
    }
    if (remaining == items_)
        return;
    assign(Property::items, items_, std::move(remaining));
    auto selected = selectedIDs_;
    auto missing = missingItemIDs_;
    for (const auto& id : ids) {
        selected.erase(id);
        missing.erase(id);
    }
    assign(Property::selectedIDs, selectedIDs_, std::move(selected));
    assign(Property::missingItemIDs, missingItemIDs_, std::move(missing));
    save();
}

void ShelfModel::clear() {
    if (items_.empty())
        return;
    assign(Property::items, items_, {});
    assign(Property::selectedIDs, selectedIDs_, {});
    assign(Property::missingItemIDs, missingItemIDs_, {});
    save();
}

void ShelfModel::select(const std::set<std::string>& ids) {
    const auto current = itemIDs();
    std::set<std::string> valid;
    for (const auto& id : ids) {
        // Ids not on the Shelf are dropped: asking for {a, x} when only a is staged selects {a}.
        if (current.count(id) > 0)
            valid.insert(id);
    }
    assignIfChanged(Property::selectedIDs, selectedIDs_, std::move(valid));
}

void ShelfModel::refreshMissingItems() {
    // Following comes first, so that a file the drop target moved has its row updated before the
    // existence test; otherwise the old path would be marked missing.
    followDraggedFiles();
    assignIfChanged(Property::missingItemIDs, missingItemIDs_,
                    ShelfStatePolicy::missingItemIDs(items_, exists));
}

ShelfStatePolicy::Cleanup ShelfModel::cleanupMissingItems() {
    auto cleanup = ShelfStatePolicy::cleanupMissing(items_, selectedIDs_, exists);
    VTLog::write(cleanup.logLine());
    // The selection is compared as well as the items, so a cleanup that alters only the selection
    // still goes on to be assigned and saved.
    if (cleanup.items == items_ && cleanup.selectedIDs == selectedIDs_) {
        refreshMissingItems();
        return cleanup;
    }
    assign(Property::items, items_, cleanup.items);
    assign(Property::selectedIDs, selectedIDs_, cleanup.selectedIDs);
    assign(Property::missingItemIDs, missingItemIDs_, ShelfStatePolicy::missingItemIDs(items_, exists));
    save();
    return cleanup;
}

ShelfStatePolicy::TransferPlan ShelfModel::prepareTransferHere() {
    // Run before planning, so that a file already moved by the last drop is transferred from its
    // new path.
    followDraggedFiles();
    auto plan = ShelfStatePolicy::transferPlan(items_, selectedIDs_, exists);
    assign(Property::missingItemIDs, missingItemIDs_, ShelfStatePolicy::missingItemIDs(items_, exists));
    VTLog::write(plan.logLine());
    return plan;
}

void ShelfModel::updateDestination(const std::optional<ShelfHerePolicy::Destination>& destination) {
    if (destination == activeDestination_)
        return;
    assign(Property::activeDestination, activeDestination_, destination);
    VTLog::write(destination ? "shelf here: destination " + destination->path
                             : std::string("shelf here: destination unavailable"));
}

void ShelfModel::syncDockEdge(ShelfDockGeometry::Edge edge) {
    assignIfChanged(Property::dockEdge, dockEdge_, edge);
}

void ShelfModel::selectPosition(ShelfDockGeometry::Position position) {
    if (position == shelfPosition_)
        return;
    assign(Property::shelfPosition, shelfPosition_, position);
    // Called after the new position is stored, so a handler that passes the same position to
    // setShelfPosition() causes no second change.
    if (onSelectPosition)
        onSelectPosition(position);
}

void ShelfModel::saveCurrentAsSet(const std::string& name) {
    std::vector<std::string> paths;
    for (const auto& item : items_)
        paths.push_back(item.path);
    const std::string trimmedName = Text::trimmed(name);
    // The name goes in as given; the trimmed form serves the log lines.
    auto sets = ShelfSets::saving(name, paths, savedSets_, Date::now());
    if (sets == savedSets_) {
        VTLog::write("shelf set: save no-op name=" + trimmedName);
        return;
    }
    // A failed write returns before the assignment, so the sets in memory stay as they were.
    if (const auto stored = ShelfSets::save(sets); !stored) {
        VTLog::write(fmt::format("shelf set: save FAILED name={}: {}", trimmedName, stored.error));
        return;
    }
    // Reloads instead of keeping the local list, so the model shows what the store now returns.
    assign(Property::savedSets, savedSets_, ShelfSets::load());
    VTLog::write(fmt::format("shelf set: saved name={} count={}", trimmedName, items_.size()));
}

void ShelfModel::restoreSet(const ShelfSets::ShelfSet& set) {
    const auto result = add(set.paths);
    // The count is growth, not the size of the set: a Shelf going from 3 items to 5 logs 2, even
    // if the set names four paths.
    VTLog::write(fmt::format("shelf set: restored name={} added={}", set.name,
                             result.afterCount - result.beforeCount));
}

void ShelfModel::deleteSet(const ShelfSets::ShelfSet& set) {
    // The set may be one of `savedSets_` itself, which the reload replaces.
    const std::string name = set.name;
    auto sets = ShelfSets::removing(set.id, savedSets_);
    if (sets == savedSets_)
        return;
    if (const auto stored = ShelfSets::save(sets); !stored) {
        VTLog::write(fmt::format("shelf set: delete FAILED name={}: {}", name, stored.error));
        return;
    }
    assign(Property::savedSets, savedSets_, ShelfSets::load());
    VTLog::write("shelf set: deleted name=" + name);
}

void ShelfModel::refreshSavedSets() {
    assignIfChanged(Property::savedSets, savedSets_, ShelfSets::load());
}

bool ShelfModel::collapsesToRail() const {
    return dockEdge_ == ShelfDockGeometry::Edge::right || dockEdge_ == ShelfDockGeometry::Edge::left;
}

bool ShelfModel::showsDestinationLine() const {
    // The line appears for a known destination or for any of the recorded reasons why there is
    // none.
    return activeDestination_.has_value() || finderFolderBlocked_ || accessibilityNeeded_ || windowsUnseen_ ||
           folderlessView_.has_value();
}

std::set<std::string> ShelfModel::itemIDs() const {
    std::set<std::string> ids;
    for (const auto& item : items_)
        ids.insert(item.id);
    return ids;
}

long long ShelfModel::validSelectedCount() const {
    const auto ids = itemIDs();
    long long count = 0;
    for (const auto& id : selectedIDs_)
        count += ids.count(id);
    return count;
}

std::string ShelfModel::countText() const {
    const long long selected = validSelectedCount();
    const auto total = items_.size();
    // With three items this gives "3 items", "1 selected of 3 items" or "2 selected of 3 items".
    // The last form needs no singular, as two valid selected ids imply at least two items.
    if (selected == 0)
        return total == 1 ? "1 item" : fmt::format("{} items", total);
    if (selected == 1)
        return fmt::format("1 selected of {} item{}", total, total == 1 ? "" : "s");
    return fmt::format("{} selected of {} items", selected, total);
}

std::string ShelfModel::transferScopeText() const {
    const long long selected = validSelectedCount();
    if (selected == 1)
        return "selected item";
    if (selected == 0)
        return "Shelf items";
    return fmt::format("{} selected items", selected);
}

long long ShelfModel::transferCandidateCount() const {
    const auto ids = itemIDs();
    std::set<std::string> scope;
    for (const auto& id : selectedIDs_) {
        if (ids.count(id) > 0)
            scope.insert(id);
    }
    // The fallback to the whole Shelf depends on the valid selection, before missing items are
    // left out. With a, b and c staged and b missing, no selection gives 2, while selecting only b
    // gives 0. The marks come from the last check; the disk is not read here.
    if (scope.empty())
        scope = ids;
    long long count = 0;
    for (const auto& item : items_) {
        if (scope.count(item.id) > 0 && missingItemIDs_.count(item.id) == 0)
            ++count;
    }
    return count;
}

ShelfDragPolicy::Plan ShelfModel::dragPlan(const std::vector<std::string>& rowIDs) {
    // Also gives the previous drag's files a last look before their identities are replaced below.
    refreshMissingItems();
    const std::set<std::string> selected(rowIDs.begin(), rowIDs.end());
    auto plan =
        ShelfDragPolicy::plan(items_, selected, rowIDs.empty() ? std::string() : rowIDs.front(), exists);
    VTLog::write(plan.logLine());
    // Identities have to be taken while the files are still at their source, because they are what
    // later recognises a file under another path.
    draggedFiles_ = ShelfDragFollow::identities(plan.paths, FileIdentity::of);
    dropFolder_.reset();
    // Makes any look still queued for the previous drop stop when it runs.
    ++followGeneration_;
    return plan;
}

void ShelfModel::completeDrag(const ShelfDragPolicy::Plan& plan,
                              ShelfDragPolicy::CompletionOperation operation,
                              std::optional<std::uint32_t> dropWindow) {
    const auto completion = ShelfDragPolicy::completion(plan, operation, exists);
    VTLog::write(completion.logLine());
    // A target may move what it said it copied, and later: Dolphin asks Move Here or Copy Here in a
    // menu of its own after the drop has finished. The files kept are watched for that until the
    // next drag, in the folder of the window that took the drop, else the one the Shelf stood for.
    std::map<std::string, FileIdentity> kept;
    // Only paths the plan keeps stay watched; those about to be removed have no row left to
    // follow.
    for (const auto& path : completion.keepPaths)
        if (const auto found = draggedFiles_.find(path); found != draggedFiles_.end())
            kept.insert(*found);
    draggedFiles_ = std::move(kept);
    dropFolder_.reset();
    if (dropWindow && folderOfWindow)
        dropFolder_ = folderOfWindow(*dropWindow);
    if (!dropFolder_ && activeDestination_)
        dropFolder_ = activeDestination_->path;
    if (dropFolder_)
        VTLog::write("shelf drag: dropped into " + *dropFolder_);
    // Needs dropFolder_, so it comes after the folder is chosen, and it runs before the removal
    // and the missing check so that they work on updated rows.
    followDraggedFiles();
    if (!completion.removePaths.empty())
        remove(completion.removePaths);
    else
        refreshMissingItems();
    // A new generation starts one chain of looks: 480 at 250 ms apart, about two minutes.
    lookForDraggedFiles(++followGeneration_, dragFollowLooks);
}

// The menu may stay open for as long as the user takes; a row left behind is still followed when
// the rows are next checked.
void ShelfModel::lookForDraggedFiles(unsigned drag, int looksLeft) {
    // The chain ends when no file is left to find, no folder is known to search, or the looks are
    // used up.
    if (draggedFiles_.empty() || !dropFolder_ || looksLeft <= 0)
        return;
    // Each look queues the next one, so at most one is pending per drop. The weak pointer lets a
    // look that outlives the model return without touching it, and the generation check does the
    // same for one overtaken by a newer drag.
    services_.mainQueue.asyncAfter(dragFollowInterval,
                                   [alive = std::weak_ptr<ShelfModel*>(lifetime_), drag, looksLeft] {
                                       const auto self = alive.lock();
                                       if (!self || (*self)->followGeneration_ != drag)
                                           return;
                                       (*self)->followDraggedFiles();
                                       (*self)->lookForDraggedFiles(drag, looksLeft - 1);
                                   });
}

void ShelfModel::followDraggedFiles() {
    if (draggedFiles_.empty() || !dropFolder_)
        return;
    const auto moved = ShelfDragFollow::moved(draggedFiles_, dropFolder_, FileIdentity::of);
    if (moved.empty())
        return;
    // Followed files leave the watch list, while the others stay for later looks; once it is empty
    // the chain stops by itself.
    for (const auto& each : moved)
        draggedFiles_.erase(each.from);
    follow(moved);
}

void ShelfModel::follow(const std::vector<ShelfDragFollow::Moved>& moved) {
    // All the moves are applied to a copy, so observers are told of the item list once, however
    // many files moved.
    auto items = items_;
    std::set<std::string> onShelf;
    for (const auto& item : items)
        onShelf.insert(item.path);
    std::set<std::string> gone;
    for (const auto& [from, to] : moved) {
        VTLog::write("shelf drag: the target moved " + from + " to " + to + "; the row follows it");
        for (auto& item : items) {
            if (item.path != from)
                continue;
            // Staged already under its new path: one row is enough.
            if (onShelf.count(to) > 0) {
                // If /a/x moved to /b/x and /b/x already has a row, the row for /a/x is dropped.
                gone.insert(item.id);
            } else {
                // Only the path changes; the row keeps its id and with it its place in the
                // selection.
                item.path = to;
                onShelf.insert(to);
            }
        }
    }
    std::erase_if(items, [&](const Shelf::Item& item) { return gone.count(item.id) > 0; });
    assign(Property::items, items_, std::move(items));
    // Clears the selection and missing marks of rows dropped as duplicates, and so must come after
    // the assignment.
    pruneSelection();
    save();
}

void ShelfModel::save() {
    // If the unreadable file has since disappeared there is nothing to preserve, and the save goes
    // ahead.
    if (storeNeedsSettingAside_ && FileSystem::exists(storeURL_)) {
        const auto aside = Shelf::setAside(storeURL_);
        if (!aside.movedTo) {
            // Writing now would destroy the only copy of a Shelf that may still be recovered by hand.
            VTLog::write("shelf save FAILED: shelf.json could not be read and could not be set aside (" +
                         aside.error + "); it is left as it is");
            // The flag stays set on this path, so the next save tries to set the file aside again;
            // until that works, changes live only in memory.
            return;
        }
        VTLog::write("shelf: shelf.json could not be read, set aside as \"" + *aside.movedTo +
                     "\"; starting a new Shelf file");
    }
    // Cleared before writing, so the file written from here on is not itself set aside by a later
    // save.
    storeNeedsSettingAside_ = false;
    // A failed write is only logged; the items in memory are kept, and the next change writes the
    // full list again.
    if (const auto error = Shelf::save(items_, storeURL_))
        VTLog::write("shelf save FAILED: " + *error);
}

void ShelfModel::pruneSelection() {
    const auto ids = itemIDs();
    std::set<std::string> selected;
    std::set<std::string> missing;
    // Walking the current ids keeps just the marks that still have an item. Both sets are then
    // assigned without comparing, so observers hear of them even when they are unchanged.
    for (const auto& id : ids) {
        if (selectedIDs_.count(id) > 0)
            selected.insert(id);
        if (missingItemIDs_.count(id) > 0)
            missing.insert(id);
    }
    assign(Property::selectedIDs, selectedIDs_, std::move(selected));
    assign(Property::missingItemIDs, missingItemIDs_, std::move(missing));
}

} // namespace veltrip
