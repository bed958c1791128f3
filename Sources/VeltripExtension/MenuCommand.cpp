/*
 * Turns a clicked menu item into a request for the app. The table pairs each menu action with its
 * wording, verb, log lines and a reader function. A reader takes the current selection or folder
 * from VTFinderSync, and stored lists are loaded afresh on each call, so a tag is resolved against
 * what is stored now and not what was stored when the menu was drawn. It returns a Request to
 * send, to ignore with a numbered log line, or to drop without one; nothing here sends or logs.
 * The strings a reader returns must match, in order, the placeholders of the log line they fill.
 */
#include "VeltripExtension/MenuCommand.h"

#include "VeltripExtension/VTFinderSync.h"

#include "VeltripCore/Archives/Archives.h"
#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/Destinations/LastTransfer.h"
#include "VeltripCore/Destinations/QuickActions.h"
#include "VeltripCore/Foundation/LogFormat.h"
#include "VeltripCore/References/ReferenceFormat.h"
#include "VeltripCore/StoredLists/RenamePresets.h"
#include "VeltripCore/StoredLists/ShelfSets.h"
#include "VeltripCore/StoredLists/SyncPresets.h"

#include <fmt/args.h>
#include <fmt/format.h>

namespace veltrip {

namespace {

using Request = MenuCommand::Request;
using Verb = VTCommand::Verb;
using Kind = QuickActions::Kind;

// Splits one tag range between two lists: lower tags are positions in the favorites, and tags from
// here up are positions in the recents plus this base, so 10002 means position 2 of the recents.
// The split holds only while the favorites list stays shorter than the base.
constexpr long recentTagBase = 10000;
// Stands for a destination not chosen yet. It is negative so that it cannot collide with a list
// position, and the request it leads to carries no target path.
constexpr long chooseFolderTag = -1;

// For log lines only: a placeholder still gets a word when there is no folder, while the request
// itself keeps the empty optional.
std::string orDash(const std::optional<std::string>& text) {
    return text.value_or("-");
}

std::string number(std::size_t count) {
    return std::to_string(count);
}

// Looks a quick action's tag up in the lists as they are now. One tag range covers recent
// destinations, shelf sets, rename presets and sync presets, so a tag can resolve to an entry of
// another kind once the lists change; callers must check both that there is an entry and that its
// kind is theirs before using the payload.
std::optional<QuickActions::Entry> quickActionEntry(long tag) {
    const auto destinations = Favorites::menuDestinations(Favorites::loadRecords(), Favorites::loadRecents(),
                                                          MenuCommand::recentLimit);
    return QuickActions::resolve(int(tag), destinations.recents, ShelfSets::load(), RenamePresets::load(),
                                 SyncPresets::load());
}

// Serves both the move and the copy row; only the row's verb tells them apart. The ignore numbers
// 0, 1 and 2 are positions in those rows' ignoredLines, so both rows must keep their three lines
// in the same order.
Request toFavorite(const VTFinderSync& sync, const MenuItem& item) {
    const auto& paths = sync.explicitlySelectedPaths();
    if (paths.empty())
        return Request::ignore(0);
    const std::string tag = std::to_string(item.tag);
    std::optional<std::string> destination;
    if (item.tag != chooseFolderTag) {
        // Tags count positions in the lists menuDestinations returns for this limit, not in the
        // raw records, so the lookup has to go through the same call.
        const auto lists = Favorites::menuDestinations(Favorites::loadRecords(), Favorites::loadRecents(),
                                                       MenuCommand::recentLimit);
        // Tag 3 reads position 3 of the favorites; tag 10003 becomes 10003 - 10000 and reads
        // position 3 of the recents.
        destination = item.tag < recentTagBase
                          ? Favorites::path(int(item.tag), lists.favorites)
                          : Favorites::path(int(item.tag - recentTagBase), lists.recents);
        if (!destination)
            return Request::ignore(1, {tag});
        // The lists may have changed while the menu was open; a position that now names another
        // folder must not send the files there.
        if (item.shownDestination && *item.shownDestination != *destination)
            return Request::ignore(2, {tag, *destination, *item.shownDestination});
    }
    // The destination is empty here only for the choose-folder tag: the log then says "(choose)"
    // and targetPath stays empty. An unresolved position has already returned above, so it cannot
    // be mistaken for a wish to choose.
    return Request::send({tag, destination.value_or("(choose)"), number(paths.size())},
                         {.paths = paths, .targetPath = destination});
}

// Sends the current selection, not the files of the earlier transfer, to the recorded destination.
// The record decides between moving and copying, which a row with one fixed verb cannot express,
// so this reader passes a verb of its own.
Request repeatLastTransfer(const VTFinderSync& sync, const MenuItem&) {
    const auto& paths = sync.explicitlySelectedPaths();
    if (paths.empty())
        return Request::ignore(0);
    const auto record = LastTransfer::load();
    if (!record)
        return Request::ignore(1);
    const bool copy = record->kind == LastTransfer::Kind::copy;
    // With a recorded copy to /home/a/Docs and three items selected, the line reads
    // "repeatLastTransfer copy dest=/home/a/Docs count=3" and the verb is copyToFavorite, although
    // the row names moveToFavorite.
    return Request::send({copy ? "copy" : "move", record->destination, number(paths.size())},
                         {.paths = paths, .targetPath = record->destination},
                         copy ? Verb::copyToFavorite : Verb::moveToFavorite);
}

// A missing folder is no reason to refuse: the request goes out without a target path and the log
// shows "target=-". The row has no ignoredLines, so this reader must not return an ignored
// request.
Request showShelf(const VTFinderSync& sync, const MenuItem&) {
    const auto folder = sync.targetedFolderPath();
    return Request::send({orDash(folder)}, {.targetPath = folder});
}

// For rows that need neither selection nor folder. Their dispatch lines have no placeholders,
// which is why the argument list can be empty.
Request plain(const VTFinderSync&, const MenuItem&) {
    return Request::send({}, {});
}

// The tag is a position in the shelf sets as loaded now, and no selection is needed.
Request reopenShelfSet(const VTFinderSync&, const MenuItem& item) {
    const auto sets = ShelfSets::load();
    // The sign is tested before the cast to an unsigned type. With three sets, tags 0 to 2 pass,
    // while 3 and -1 are ignored with the tag in the log line.
    if (item.tag < 0 || std::size_t(item.tag) >= sets.size())
        return Request::ignore(0, {std::to_string(item.tag)});
    const auto& set = sets[std::size_t(item.tag)];
    // The log gets the readable name, the app gets the id. The id travels in targetPath, so for
    // this verb that field does not hold a folder.
    return Request::send({set.name}, {.targetPath = set.id});
}

// Shared by the rows that act on the folder shown: the two shelf transfers, saving a destination,
// the duplicate scan and tidying. Each of them has just one ignored line, for the case without a
// folder.
Request targetedFolder(const VTFinderSync& sync, const MenuItem&) {
    const auto folder = sync.targetedFolderPath();
    if (!folder)
        return Request::ignore(0);
    return Request::send({*folder}, {.targetPath = folder});
}

// Shared by rows that act on the selected items, moving to trash and immediate deletion among
// them. It reads explicitlySelectedPaths and not selectedPaths, which can include the folder
// clicked in; swapping the two could make a delete reach the whole folder.
Request explicitSelection(const VTFinderSync& sync, const MenuItem&) {
    const auto& paths = sync.explicitlySelectedPaths();
    if (paths.empty())
        return Request::ignore(0);
    return Request::send({number(paths.size())}, {.paths = paths});
}

// Refuses none and several alike, with the same log line; several items belong to the batch rename
// row.
Request renameFile(const VTFinderSync& sync, const MenuItem&) {
    const auto& paths = sync.explicitlySelectedPaths();
    if (paths.size() != 1)
        return Request::ignore(0);
    return Request::send({paths.front()}, {.paths = paths});
}

Request copyImage(const VTFinderSync& sync, const MenuItem&) {
    const auto path = sync.singleSelectedImagePath();
    if (!path)
        return Request::ignore(0);
    return Request::send({*path}, {.paths = {*path}});
}

// An absent list means the selection does not qualify as a whole. The images among mixed files are
// not picked out; the whole request is ignored.
Request imageTools(const VTFinderSync& sync, const MenuItem&) {
    const auto paths = sync.allImageSelection();
    if (!paths)
        return Request::ignore(0);
    return Request::send({number(paths->size())}, {.paths = *paths});
}

// With only /home/a/Photos selected the target is /home/a. With two or more items it is the
// targeted folder, which may be absent; the request is then still sent, and the log shows a dash.
Request compress(const VTFinderSync& sync, const MenuItem&) {
    const auto& paths = sync.explicitlySelectedPaths();
    // One item's archive goes beside it. The targeted folder of a single selected folder is that
    // folder itself, and the app archives only what lies inside the archive's folder.
    const auto folder =
        paths.size() == 1 ? std::optional(ReferenceFormat::parent(paths.front())) : sync.targetedFolderPath();
    // This test can follow the folder choice because front() above is reached only when there is
    // exactly one path.
    if (paths.empty())
        return Request::ignore(0);
    return Request::send({number(paths.size()), orDash(folder)}, {.paths = paths, .targetPath = folder});
}

Request extractArchive(const VTFinderSync& sync, const MenuItem&) {
    const auto& paths = sync.explicitlySelectedPaths();
    const auto folder = sync.targetedFolderPath();
    // The whole list is judged, not just its first path, and the front() below relies on this
    // check having turned an empty list away.
    if (!Archives::isExtractableZip(paths))
        return Request::ignore(0);
    return Request::send({paths.front(), orDash(folder)}, {.paths = paths, .targetPath = folder});
}

// Serves the rows whose tag is the menu kind. With tag 1 and two items selected the log has
// count=2; with another tag the same selection is left out, count is 0 and the folder alone is
// sent.
Request selectionOrFolder(const VTFinderSync& sync, const MenuItem& item) {
    // The selection travels only from the menu for selected items.
    const auto paths = item.tag == 1 ? sync.explicitlySelectedPaths() : std::vector<std::string>{};
    const auto folder = sync.targetedFolderPath();
    // Either part is enough, so the request is ignored only when there are neither paths nor a
    // folder.
    if (paths.empty() && !folder)
        return Request::ignore(0);
    return Request::send({number(paths.size()), orDash(folder)}, {.paths = paths, .targetPath = folder});
}

// Serves the quick move and the quick copy, with the verb taken from the row. As in toFavorite,
// the three ignore numbers must keep matching the order of both rows' ignoredLines.
Request quickActionTransfer(const VTFinderSync& sync, const MenuItem& item) {
    const auto& paths = sync.explicitlySelectedPaths();
    if (paths.empty())
        return Request::ignore(0);
    const std::string tag = std::to_string(item.tag);
    const auto entry = quickActionEntry(item.tag);
    // The kind is checked before the payload is used as a folder, since for a shelf set or a
    // preset the payload is an identifier.
    if (!entry || entry->kind != Kind::recentDestination)
        return Request::ignore(1, {tag});
    // If the item was shown for /a/Inbox and its tag now resolves to /a/Old, nothing is sent and
    // the log names the current folder first, then the shown one. An item without shownDestination
    // skips the comparison.
    if (item.shownDestination && *item.shownDestination != entry->payload)
        return Request::ignore(2, {tag, entry->payload, *item.shownDestination});
    return Request::send({entry->payload, number(paths.size())},
                         {.paths = paths, .targetPath = entry->payload});
}

// Sends the same kind of request as reopenShelfSet, with the set's identifier in targetPath, but
// finds the set through the quick action tag. No selection is needed.
Request quickActionReopen(const VTFinderSync&, const MenuItem& item) {
    const auto entry = quickActionEntry(item.tag);
    if (!entry || entry->kind != Kind::shelfSet)
        return Request::ignore(0, {std::to_string(item.tag)});
    return Request::send({entry->title}, {.targetPath = entry->payload});
}

// Uses the same verb as the plain batch rename; the filled renamePresetID is what sets this
// request apart. The selection is checked before the lists are loaded.
Request quickActionRenamePreset(const VTFinderSync& sync, const MenuItem& item) {
    const auto& paths = sync.explicitlySelectedPaths();
    if (paths.empty())
        return Request::ignore(0);
    const auto entry = quickActionEntry(item.tag);
    if (!entry || entry->kind != Kind::renamePreset)
        return Request::ignore(1, {std::to_string(item.tag)});
    return Request::send({entry->title, number(paths.size())},
                         {.paths = paths, .renamePresetID = entry->payload});
}

// Sends no paths and no folder: the preset's identifier is the whole content of the request, under
// the verb that compareSync uses with paths or a folder.
Request quickActionSyncPreset(const VTFinderSync&, const MenuItem& item) {
    const auto entry = quickActionEntry(item.tag);
    if (!entry || entry->kind != Kind::syncPreset)
        return Request::ignore(0, {std::to_string(item.tag)});
    return Request::send({entry->title}, {.syncPresetID = entry->payload});
}

// The tag of a choice is its position here and also its position in ReferenceCopyKinds::allCases,
// so both must keep the same order and length. It has to stay above the table, which reads it
// while being initialized; within one file such objects are initialized in the order of their
// definition.
const std::vector<MenuCommand::Choice> referenceChoices = {
    {"Copy Path", "doc.on.doc"},       {"Copy Name", "textformat"},          {"Copy Parent Path", "folder"},
    {"Copy as Markdown Link", "link"}, {"Copy Shell-Safe Path", "terminal"}, {"Copy Info", "info.circle"},
};

Request copyReference(const VTFinderSync& sync, const MenuItem& item) {
    // The range is taken from allCases, but the tag then indexes referenceChoices too, so a kind
    // added there without a title here would read past the end. A tag out of range gives nothing()
    // because the row's one ignored line is about an empty selection.
    if (item.tag < 0 || std::size_t(item.tag) >= ReferenceCopyKinds::allCases.size())
        return Request::nothing();
    const std::string label(referenceChoices[std::size_t(item.tag)].title);
    // This is the wider selection, which can include the folder the click was over, so a reference
    // can be copied from a folder's background as well.
    const auto paths = sync.selectedPaths();
    if (paths.empty())
        return Request::ignore(0, {label});
    return Request::send(
        {label, number(paths.size())},
        {.paths = paths, .referenceKind = ReferenceCopyKinds::allCases[std::size_t(item.tag)]});
}

// The tag is the number of an app kind, so the order of the row's choices has to agree with what
// OpenAppKinds::fromNumber accepts. An unknown number is dropped without a log line; a missing
// folder is ignored with one.
Request openHere(const VTFinderSync& sync, const MenuItem& item) {
    const auto kind = OpenAppKinds::fromNumber(item.tag);
    if (!kind)
        return Request::nothing();
    const auto folder = sync.resolvedOpenFolder();
    if (!folder)
        return Request::ignore(0);
    // The folder goes into paths and targetPath stays empty; copyCdCommand below passes its folder
    // in the same way.
    return Request::send({std::to_string(item.tag), *folder}, {.paths = {*folder}, .appKind = kind});
}

Request copyCdCommand(const VTFinderSync& sync, const MenuItem&) {
    const auto folder = sync.resolvedOpenFolder();
    if (!folder)
        return Request::ignore(0);
    return Request::send({*folder}, {.paths = {*folder}});
}

// The tag is the menu kind, and only 2 selects the wider list of paths. The target is sent along
// when there is one, but its absence does not stop the request; only an empty list of paths does.
Request addToShelf(const VTFinderSync& sync, const MenuItem& item) {
    // Menus other than the one for selected items add what the click was over, the folder included.
    const bool container = item.tag == 2;
    const auto paths = container ? sync.selectedPaths() : sync.explicitlySelectedPaths();
    const auto target = sync.targetedURLPath();
    if (paths.empty())
        return Request::ignore(0);
    return Request::send({container ? "container" : "items", LogFormat::list(paths), orDash(target)},
                         {.paths = paths, .targetPath = target});
}

using Rule = MenuCommand::TagRule;
using Top = FinderMenuTopLevelItem;
using Tint = MenuItem::Tint;

// One row for each action. A new row needs an ignored line for every number its reader passes to
// ignore(), and a dispatch line with no more placeholders than the reader supplies strings. Verbs
// repeat, moveToFavorite in three rows for instance, so a verb does not identify a row. Readers
// are shared as well, so changing one reader's arguments means checking the lines of all its rows.
const std::vector<MenuCommand> rows = {
    {.action = MenuAction::moveToFavorite,
     .tagRule = Rule::destination,
     .verb = Verb::moveToFavorite,
     .ignoredLines = {"moveToFavorite: empty selection, ignored",
                      "moveToFavorite: destination tag {} out of range, ignored",
                      "moveToFavorite: destination tag {} now names {} instead of {}, ignored"},
     .dispatchLine = "moveToFavorite tag={} dest={} count={}",
     .read = toFavorite},
    {.action = MenuAction::copyToFavorite,
     .tagRule = Rule::destination,
     .verb = Verb::copyToFavorite,
     .ignoredLines = {"copyToFavorite: empty selection, ignored",
                      "copyToFavorite: destination tag {} out of range, ignored",
                      "copyToFavorite: destination tag {} now names {} instead of {}, ignored"},
     .dispatchLine = "copyToFavorite tag={} dest={} count={}",
     .read = toFavorite},
    {.action = MenuAction::repeatLastTransfer,
     .title = "Do It Again",
     .symbol = "arrow.uturn.forward",
     .topLevelItem = Top::repeatLastTransfer,
     .verb = Verb::moveToFavorite,
     .ignoredLines = {"repeatLastTransfer: empty selection, ignored",
                      "repeatLastTransfer: no record, ignored"},
     .dispatchLine = "repeatLastTransfer {} dest={} count={}",
     .read = repeatLastTransfer},
    {.action = MenuAction::showShelf,
     .title = "Show Shelf",
     .symbol = "tray.full",
     .verb = Verb::showShelf,
     .dispatchLine = "showShelf target={}",
     .read = showShelf},
    {.action = MenuAction::showActivityHistory,
     .title = "Undo & Activity History…",
     .symbol = "clock.arrow.circlepath",
     .topLevelItem = Top::activityHistory,
     .verb = Verb::showActivityHistory,
     .dispatchLine = "showActivityHistory",
     .read = plain},
    {.action = MenuAction::showPreferences,
     .title = "Settings…",
     .symbol = "gearshape",
     .topLevelItem = Top::preferences,
     .verb = Verb::showPreferences,
     .dispatchLine = "showPreferences",
     .read = plain},
    {.action = MenuAction::reopenShelfSet,
     .symbol = "square.stack",
     .tagRule = Rule::shelfSetPosition,
     .verb = Verb::reopenWorkspace,
     .ignoredLines = {"reopenShelfSet: tag {} out of range, ignored"},
     .dispatchLine = "reopenShelfSet name={}",
     .read = reopenShelfSet},
    {.action = MenuAction::moveShelfHere,
     .title = "Move Shelf Here",
     .symbol = "arrow.right.doc.on.clipboard",
     .verb = Verb::moveToCurrentFolder,
     .ignoredLines = {"moveToCurrentFolder: no Finder target folder, ignored"},
     .dispatchLine = "moveToCurrentFolder dest={}",
     .read = targetedFolder},
    {.action = MenuAction::copyShelfHere,
     .title = "Copy Shelf Here",
     .symbol = "doc.on.doc",
     .verb = Verb::copyToCurrentFolder,
     .ignoredLines = {"copyToCurrentFolder: no Finder target folder, ignored"},
     .dispatchLine = "copyToCurrentFolder dest={}",
     .read = targetedFolder},
    {.action = MenuAction::addCurrentFolderToFavorites,
     .title = "Save Current Folder as Destination",
     .symbol = "folder.badge.plus",
     .verb = Verb::addDestinationFavorite,
     .ignoredLines = {"addDestinationFavorite: no Finder target folder, ignored"},
     .dispatchLine = "addDestinationFavorite dest={}",
     .read = targetedFolder},
    {.action = MenuAction::batchRename,
     .title = "Batch Rename…",
     .symbol = "character.cursor.ibeam",
     .topLevelItem = Top::batchRename,
     .verb = Verb::batchRename,
     .ignoredLines = {"batchRename: empty selection, ignored"},
     .dispatchLine = "batchRename count={}",
     .read = explicitSelection},
    {.action = MenuAction::renameFile,
     .title = "Rename…",
     .symbol = "pencil",
     .topLevelItem = Top::singleFileRename,
     .verb = Verb::singleFileRename,
     .ignoredLines = {"renameFile: needs exactly one selected item, ignored"},
     .dispatchLine = "renameFile {}",
     .read = renameFile},
    {.action = MenuAction::copyImage,
     .title = "Copy as Image",
     .symbol = "photo.on.rectangle",
     .topLevelItem = Top::copyImage,
     .verb = Verb::copyImage,
     .ignoredLines = {"copyImage: not a single image selection, ignored"},
     .dispatchLine = "copyImage {}",
     .read = copyImage},
    {.action = MenuAction::imageTools,
     .title = "Resize or Convert Images…",
     .symbol = "wand.and.stars",
     .topLevelItem = Top::imageTools,
     .verb = Verb::imageTools,
     .ignoredLines = {"imageTools: selection is not all images, ignored"},
     .dispatchLine = "imageTools count={}",
     .read = imageTools},
    {.action = MenuAction::editTags,
     .title = "Edit Tags…",
     .symbol = "tag",
     .topLevelItem = Top::editTags,
     .verb = Verb::editTags,
     .ignoredLines = {"editTags: empty selection, ignored"},
     .dispatchLine = "editTags count={}",
     .read = explicitSelection},
    {.action = MenuAction::compress,
     .title = "Compress",
     .symbol = "archivebox",
     .topLevelItem = Top::compress,
     .verb = Verb::archiveCompress,
     .ignoredLines = {"archiveCompress: empty selection, ignored"},
     .dispatchLine = "archiveCompress count={} target={}",
     .read = compress},
    {.action = MenuAction::extractArchive,
     .title = "Extract…",
     .symbol = "archivebox",
     .topLevelItem = Top::extract,
     .verb = Verb::archiveExtract,
     .ignoredLines = {"archiveExtract: not a single .zip selection, ignored"},
     .dispatchLine = "archiveExtract zip={} target={}",
     .read = extractArchive},
    {.action = MenuAction::smartSelect,
     .title = "Select Matching…",
     .symbol = "line.3.horizontal.decrease.circle",
     .tagRule = Rule::menuKind,
     .topLevelItem = Top::smartSelect,
     .verb = Verb::smartSelect,
     .ignoredLines = {"smartSelect: no selection or Finder folder, ignored"},
     .dispatchLine = "smartSelect count={} target={}",
     .read = selectionOrFolder},
    {.action = MenuAction::compareSync,
     .title = "Compare Folders…",
     .symbol = "arrow.left.arrow.right",
     .tagRule = Rule::menuKind,
     .topLevelItem = Top::compareSync,
     .verb = Verb::compareSync,
     .ignoredLines = {"compareSync: no selection or Finder folder, ignored"},
     .dispatchLine = "compareSync count={} target={}",
     .read = selectionOrFolder},
    {.action = MenuAction::scanDuplicates,
     .title = "Find Duplicates…",
     .symbol = "square.on.square.dashed",
     .topLevelItem = Top::duplicateScan,
     .verb = Verb::duplicateScan,
     .ignoredLines = {"duplicateScan: no Finder target folder, ignored"},
     .dispatchLine = "duplicateScan target={}",
     .read = targetedFolder},
    {.action = MenuAction::tidyFolder,
     .title = "Tidy This Folder…",
     .symbol = "sparkles",
     .topLevelItem = Top::tidyFolder,
     .verb = Verb::tidyFolder,
     .ignoredLines = {"tidyFolder: no Finder target folder, ignored"},
     .dispatchLine = "tidyFolder target={}",
     .read = targetedFolder},
    {.action = MenuAction::quickActionMove,
     .title = "Move Here",
     .symbol = "folder",
     .tagRule = Rule::quickAction,
     .verb = Verb::moveToFavorite,
     .ignoredLines = {"moveToFavorite quickAction: empty selection, ignored",
                      "moveToFavorite quickAction: tag {} unresolved, ignored",
                      "moveToFavorite quickAction: tag {} now names {} instead of {}, ignored"},
     .dispatchLine = "moveToFavorite quickAction dest={} count={}",
     .read = quickActionTransfer},
    {.action = MenuAction::quickActionCopy,
     .title = "Copy Here",
     .symbol = "doc.on.doc",
     .tagRule = Rule::quickAction,
     .verb = Verb::copyToFavorite,
     .ignoredLines = {"copyToFavorite quickAction: empty selection, ignored",
                      "copyToFavorite quickAction: tag {} unresolved, ignored",
                      "copyToFavorite quickAction: tag {} now names {} instead of {}, ignored"},
     .dispatchLine = "copyToFavorite quickAction dest={} count={}",
     .read = quickActionTransfer},
    {.action = MenuAction::quickActionReopen,
     .symbol = "square.stack",
     .tagRule = Rule::quickAction,
     .verb = Verb::reopenWorkspace,
     .ignoredLines = {"quickAction reopen: tag {} unresolved, ignored"},
     .dispatchLine = "quickAction reopen set={}",
     .read = quickActionReopen},
    {.action = MenuAction::quickActionRenamePreset,
     .symbol = "character.cursor.ibeam",
     .tagRule = Rule::quickAction,
     .verb = Verb::batchRename,
     .ignoredLines = {"quickAction rename preset: empty selection, ignored",
                      "quickAction rename preset: tag {} unresolved, ignored"},
     .dispatchLine = "quickAction rename preset={} count={}",
     .read = quickActionRenamePreset},
    {.action = MenuAction::quickActionSyncPreset,
     .symbol = "arrow.triangle.2.circlepath",
     .tagRule = Rule::quickAction,
     .verb = Verb::compareSync,
     .ignoredLines = {"quickAction sync preset: tag {} unresolved, ignored"},
     .dispatchLine = "quickAction sync preset={}",
     .read = quickActionSyncPreset},
    {.action = MenuAction::moveToTrash,
     .title = "Move to Trash",
     .symbol = "trash",
     .topLevelItem = Top::moveToTrash,
     .verb = Verb::moveToTrash,
     .ignoredLines = {"moveToTrash: empty selection, ignored"},
     .dispatchLine = "moveToTrash count={}",
     .read = explicitSelection},
    {.action = MenuAction::deleteImmediately,
     .title = "Delete Immediately…",
     .symbol = "trash.slash",
     .tint = Tint::red,
     .topLevelItem = Top::deleteImmediately,
     .verb = Verb::deleteImmediately,
     .ignoredLines = {"deleteImmediately: empty selection, ignored"},
     .dispatchLine = "deleteImmediately count={}",
     .read = explicitSelection},
    {.action = MenuAction::copyToDesktop,
     .title = "Copy to Desktop",
     .symbol = "menubar.dock.rectangle",
     .topLevelItem = Top::copyToDesktop,
     .verb = Verb::copyToDesktop,
     .ignoredLines = {"copyToDesktop: empty selection, ignored"},
     .dispatchLine = "copyToDesktop count={}",
     .read = explicitSelection},
    {.action = MenuAction::copyReference,
     .tagRule = Rule::choicePosition,
     .choices = referenceChoices,
     .verb = Verb::copyReference,
     .ignoredLines = {"copyReference {}: empty selection, ignored"},
     .dispatchLine = "copyReference {} → app count={}",
     .read = copyReference},
    {.action = MenuAction::openHere,
     .tagRule = Rule::choicePosition,
     .choices = {{"Open in Terminal", "terminal"},
                 {"Open in iTerm", "terminal"},
                 {"Open in Editor", "chevron.left.forwardslash.chevron.right"}},
     .verb = Verb::openHere,
     .ignoredLines = {"openHere: no resolvable folder, ignored"},
     .dispatchLine = "openHere kind={} folder={}",
     .read = openHere},
    {.action = MenuAction::copyCdCommand,
     .title = "Copy “cd” Command",
     .symbol = "terminal",
     .verb = Verb::copyCdCommand,
     .ignoredLines = {"copyCdCommand: no resolvable folder, ignored"},
     .dispatchLine = "copyCdCommand → app folder={}",
     .read = copyCdCommand},
    {.action = MenuAction::addToShelf,
     .title = "Add to Shelf",
     .symbol = "tray.and.arrow.down",
     .tagRule = Rule::menuKind,
     .verb = Verb::addToShelf,
     .ignoredLines = {"addToShelf: empty selection, ignored"},
     .dispatchLine = "addToShelf surface={} paths={} target={}",
     .read = addToShelf},
};

} // namespace

// The strings fill the row's dispatchLine and the fields are the content for the app. The verb is
// set only when the reader itself has to decide it, as repeatLastTransfer does; the other readers
// leave it empty and rely on their row's verb.
MenuCommand::Request MenuCommand::Request::send(std::vector<std::string> lineArguments, Fields fields,
                                                std::optional<VTCommand::Verb> verb) {
    Request request;
    request.outcome = Outcome::send;
    request.lineArguments = std::move(lineArguments);
    request.verb = verb;
    request.fields = std::move(fields);
    return request;
}

// The number is a position in the row's ignoredLines and is not checked here. ignore(2, {tag, now,
// shown}) from toFavorite picks that row's third line, which has three placeholders. Verb and
// fields keep their defaults.
MenuCommand::Request MenuCommand::Request::ignore(std::size_t ignoredLine,
                                                  std::vector<std::string> lineArguments) {
    Request request;
    request.outcome = Outcome::ignored;
    request.ignoredLine = ignoredLine;
    request.lineArguments = std::move(lineArguments);
    return request;
}

// For a tag that fits no choice of its row. It relies on the default outcome of a Request being
// neither send nor ignored.
MenuCommand::Request MenuCommand::Request::nothing() {
    return {};
}

// The rows are built during static initialization, so another file's static initializer must not
// call this or the lookups below. Afterwards the table never changes, and references and pointers
// into it stay valid while the program runs.
const std::vector<MenuCommand>& MenuCommand::table() {
    return rows;
}

// Gives null for an action without a row, so the result has to be checked. No action appears
// twice, so the first match is the only one.
const MenuCommand* MenuCommand::of(MenuAction action) {
    for (const auto& row : rows) {
        if (row.action == action)
            return &row;
    }
    return nullptr;
}

// No top-level item is named by two rows. Rows such as showShelf or addToShelf name none and are
// to be looked up by their action.
const MenuCommand* MenuCommand::of(FinderMenuTopLevelItem item) {
    for (const auto& row : rows) {
        if (row.topLevelItem == item)
            return &row;
    }
    return nullptr;
}

// The tag is stored as given and is what the row's reader later interprets, so it must follow the
// row's tagRule. Title and symbol come from the row alone: choices are not consulted, and
// shownDestination is not filled in, though the check for a changed destination depends on it.
MenuItem MenuCommand::item(long tag) const {
    MenuItem item = MenuItem::command(std::string(title), std::string(symbol), action, tag);
    item.tint = tint;
    return item;
}

// Fills a log pattern with a number of strings known only at run time: "compareSync count={}
// target={}" with "2" and "-" gives "compareSync count=2 target=-". Surplus strings are dropped,
// but a placeholder without a string makes fmt throw. Braces inside a path do no harm, because
// paths are arguments and never part of the pattern.
std::string MenuCommand::line(std::string_view pattern, const std::vector<std::string>& arguments) {
    fmt::dynamic_format_arg_store<fmt::format_context> store;
    for (const auto& argument : arguments)
        store.push_back(argument);
    return fmt::vformat(fmt::string_view(pattern.data(), pattern.size()), store);
}

} // namespace veltrip
