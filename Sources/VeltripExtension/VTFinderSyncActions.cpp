#include "VeltripExtension/VTFinderSync.h"

#include "VeltripCore/Archives/Archives.h"
#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/Destinations/LastTransfer.h"
#include "VeltripCore/Destinations/QuickActions.h"
#include "VeltripCore/Foundation/Date.h"
#include "VeltripCore/Foundation/LogFormat.h"
#include "VeltripCore/Foundation/Uuid.h"
#include "VeltripCore/References/ReferenceCopyKind.h"
#include "VeltripCore/StoredLists/RenamePresets.h"
#include "VeltripCore/StoredLists/ShelfSets.h"
#include "VeltripCore/StoredLists/SyncPresets.h"

#include <fmt/format.h>

namespace veltrip {

namespace {

constexpr std::size_t recentLimit = 8;

// Only the fields a command names are set; the others stay absent.
struct CommandFields {
    std::vector<std::string> paths = {};
    std::optional<std::string> targetPath = {};
    std::optional<OpenAppKind> appKind = {};
    std::optional<std::string> renamePresetID = {};
    std::optional<std::string> syncPresetID = {};
    std::optional<ReferenceCopyKind> referenceKind = {};
};

VTCommand makeCommand(VTCommand::Verb verb, CommandFields fields = {}) {
    return VTCommand(verb, std::move(fields.paths), std::move(fields.targetPath), fields.appKind,
                     std::move(fields.renamePresetID), std::move(fields.syncPresetID), fields.referenceKind,
                     Uuid::make(), Date::now());
}

std::string orDash(const std::optional<std::string>& text) {
    return text.value_or("-");
}

constexpr const char* referenceLabels[] = {
    "Copy Path", "Copy Name", "Copy Parent Path", "Copy as Markdown Link", "Copy Shell-Safe Path",
    "Copy Info"};

std::optional<QuickActions::Entry> quickActionEntry(long tag) {
    const auto destinations =
        Favorites::menuDestinations(Favorites::loadRecords(), Favorites::loadRecents(), recentLimit);
    return QuickActions::resolve(int(tag), destinations.recents, ShelfSets::load(), RenamePresets::load(),
                                 SyncPresets::load());
}

} // namespace

void VTFinderSync::perform(const MenuItem& item) {
    if (!item.action)
        return;
    switch (*item.action) {
    case MenuAction::moveToFavorite:
        return moveToFavorite(item);
    case MenuAction::copyToFavorite:
        return copyToFavorite(item);
    case MenuAction::repeatLastTransfer:
        return repeatLastTransfer(item);
    case MenuAction::showShelf:
        return showShelf(item);
    case MenuAction::showActivityHistory:
        return showActivityHistory(item);
    case MenuAction::showPreferences:
        return showPreferences(item);
    case MenuAction::reopenShelfSet:
        return reopenShelfSet(item);
    case MenuAction::moveShelfHere:
        return moveShelfHere(item);
    case MenuAction::copyShelfHere:
        return copyShelfHere(item);
    case MenuAction::addCurrentFolderToFavorites:
        return addCurrentFolderToFavorites(item);
    case MenuAction::batchRename:
        return batchRename(item);
    case MenuAction::renameFile:
        return renameFile(item);
    case MenuAction::copyImage:
        return copyImage(item);
    case MenuAction::imageTools:
        return imageTools(item);
    case MenuAction::editTags:
        return editTags(item);
    case MenuAction::compress:
        return compress(item);
    case MenuAction::extractArchive:
        return extractArchive(item);
    case MenuAction::smartSelect:
        return smartSelect(item);
    case MenuAction::compareSync:
        return compareSync(item);
    case MenuAction::scanDuplicates:
        return scanDuplicates(item);
    case MenuAction::tidyFolder:
        return tidyFolder(item);
    case MenuAction::quickActionMove:
        return quickActionMove(item);
    case MenuAction::quickActionCopy:
        return quickActionCopy(item);
    case MenuAction::quickActionReopen:
        return quickActionReopen(item);
    case MenuAction::quickActionRenamePreset:
        return quickActionRenamePreset(item);
    case MenuAction::quickActionSyncPreset:
        return quickActionSyncPreset(item);
    case MenuAction::moveToTrash:
        return moveToTrash(item);
    case MenuAction::deleteImmediately:
        return deleteImmediately(item);
    case MenuAction::copyToDesktop:
        return copyToDesktop(item);
    case MenuAction::copyReference:
        return copyReference(item);
    case MenuAction::openHere:
        return openHere(item);
    case MenuAction::copyCdCommand:
        return copyCdCommand(item);
    case MenuAction::addToShelf:
        return addToShelf(&item);
    }
}

void VTFinderSync::moveToFavorite(const MenuItem& sender) {
    sendToFavorite(VTCommand::Verb::moveToFavorite, sender);
}

void VTFinderSync::copyToFavorite(const MenuItem& sender) {
    sendToFavorite(VTCommand::Verb::copyToFavorite, sender);
}

void VTFinderSync::sendToFavorite(VTCommand::Verb verb, const MenuItem& sender) {
    const auto& paths = explicitlySelectedPaths();
    const auto verbText = toString(verb);
    if (paths.empty()) {
        log_.write(fmt::format("{}: empty selection, ignored", verbText));
        return;
    }
    std::optional<std::string> destination;
    if (sender.tag != -1) {
        const auto lists =
            Favorites::menuDestinations(Favorites::loadRecords(), Favorites::loadRecents(), recentLimit);
        destination = sender.tag < 10000 ? Favorites::path(int(sender.tag), lists.favorites)
                                         : Favorites::path(int(sender.tag - 10000), lists.recents);
        if (!destination) {
            log_.write(fmt::format("{}: destination tag {} out of range, ignored", verbText, sender.tag));
            return;
        }
        // The lists may have changed while the menu was open; a position that now names another
        // folder must not send the files there.
        if (sender.shownDestination && *sender.shownDestination != *destination) {
            log_.write(fmt::format("{}: destination tag {} now names {} instead of {}, ignored", verbText,
                                   sender.tag, *destination, *sender.shownDestination));
            return;
        }
    }
    log_.write(fmt::format("{} tag={} dest={} count={}", verbText, sender.tag,
                           destination.value_or("(choose)"), paths.size()));
    sendCommand(makeCommand(verb, {.paths = paths, .targetPath = destination}));
}

void VTFinderSync::repeatLastTransfer(const MenuItem&) {
    const auto& paths = explicitlySelectedPaths();
    if (paths.empty()) {
        log_.write("repeatLastTransfer: empty selection, ignored");
        return;
    }
    const auto record = LastTransfer::load();
    if (!record) {
        log_.write("repeatLastTransfer: no record, ignored");
        return;
    }
    const bool copy = record->kind == LastTransfer::Kind::copy;
    log_.write(fmt::format("repeatLastTransfer {} dest={} count={}", copy ? "copy" : "move",
                           record->destination, paths.size()));
    sendCommand(makeCommand(copy ? VTCommand::Verb::copyToFavorite : VTCommand::Verb::moveToFavorite,
                            {.paths = paths, .targetPath = record->destination}));
}

void VTFinderSync::showShelf(const MenuItem&) {
    const auto folder = targetedFolderPath();
    log_.write(fmt::format("showShelf target={}", orDash(folder)));
    sendCommand(makeCommand(VTCommand::Verb::showShelf, {.targetPath = folder}));
}

void VTFinderSync::showActivityHistory(const MenuItem&) {
    log_.write("showActivityHistory");
    sendCommand(makeCommand(VTCommand::Verb::showActivityHistory));
}

void VTFinderSync::showPreferences(const MenuItem&) {
    log_.write("showPreferences");
    sendCommand(makeCommand(VTCommand::Verb::showPreferences));
}

void VTFinderSync::reopenShelfSet(const MenuItem& sender) {
    const auto sets = ShelfSets::load();
    if (sender.tag < 0 || std::size_t(sender.tag) >= sets.size()) {
        log_.write(fmt::format("reopenShelfSet: tag {} out of range, ignored", sender.tag));
        return;
    }
    const auto& set = sets[std::size_t(sender.tag)];
    log_.write(fmt::format("reopenShelfSet name={}", set.name));
    sendCommand(makeCommand(VTCommand::Verb::reopenWorkspace, {.targetPath = set.id}));
}

void VTFinderSync::moveShelfHere(const MenuItem&) {
    sendShelfHere(VTCommand::Verb::moveToCurrentFolder);
}

void VTFinderSync::copyShelfHere(const MenuItem&) {
    sendShelfHere(VTCommand::Verb::copyToCurrentFolder);
}

void VTFinderSync::sendShelfHere(VTCommand::Verb verb) {
    const auto folder = targetedFolderPath();
    if (!folder) {
        log_.write(fmt::format("{}: no Finder target folder, ignored", toString(verb)));
        return;
    }
    log_.write(fmt::format("{} dest={}", toString(verb), *folder));
    sendCommand(makeCommand(verb, {.targetPath = folder}));
}

void VTFinderSync::addCurrentFolderToFavorites(const MenuItem&) {
    const auto folder = targetedFolderPath();
    if (!folder) {
        log_.write("addDestinationFavorite: no Finder target folder, ignored");
        return;
    }
    log_.write(fmt::format("addDestinationFavorite dest={}", *folder));
    sendCommand(makeCommand(VTCommand::Verb::addDestinationFavorite, {.targetPath = folder}));
}

void VTFinderSync::scanDuplicates(const MenuItem&) {
    const auto folder = targetedFolderPath();
    if (!folder) {
        log_.write("duplicateScan: no Finder target folder, ignored");
        return;
    }
    log_.write(fmt::format("duplicateScan target={}", *folder));
    sendCommand(makeCommand(VTCommand::Verb::duplicateScan, {.targetPath = folder}));
}

void VTFinderSync::tidyFolder(const MenuItem&) {
    const auto folder = targetedFolderPath();
    if (!folder) {
        log_.write("tidyFolder: no Finder target folder, ignored");
        return;
    }
    log_.write(fmt::format("tidyFolder target={}", *folder));
    sendCommand(makeCommand(VTCommand::Verb::tidyFolder, {.targetPath = folder}));
}

void VTFinderSync::sendSelection(VTCommand::Verb verb, const std::string& name) {
    const auto& paths = explicitlySelectedPaths();
    if (paths.empty()) {
        log_.write(fmt::format("{}: empty selection, ignored", name));
        return;
    }
    log_.write(fmt::format("{} count={}", name, paths.size()));
    sendCommand(makeCommand(verb, {.paths = paths}));
}

void VTFinderSync::batchRename(const MenuItem&) {
    sendSelection(VTCommand::Verb::batchRename, "batchRename");
}

void VTFinderSync::editTags(const MenuItem&) {
    sendSelection(VTCommand::Verb::editTags, "editTags");
}

void VTFinderSync::moveToTrash(const MenuItem&) {
    sendSelection(VTCommand::Verb::moveToTrash, "moveToTrash");
}

void VTFinderSync::deleteImmediately(const MenuItem&) {
    sendSelection(VTCommand::Verb::deleteImmediately, "deleteImmediately");
}

void VTFinderSync::copyToDesktop(const MenuItem&) {
    sendSelection(VTCommand::Verb::copyToDesktop, "copyToDesktop");
}

void VTFinderSync::renameFile(const MenuItem&) {
    const auto& paths = explicitlySelectedPaths();
    if (paths.size() != 1) {
        log_.write("renameFile: needs exactly one selected item, ignored");
        return;
    }
    log_.write(fmt::format("renameFile {}", paths.front()));
    sendCommand(makeCommand(VTCommand::Verb::singleFileRename, {.paths = paths}));
}

void VTFinderSync::copyImage(const MenuItem&) {
    const auto path = singleSelectedImagePath();
    if (!path) {
        log_.write("copyImage: not a single image selection, ignored");
        return;
    }
    log_.write(fmt::format("copyImage {}", *path));
    sendCommand(makeCommand(VTCommand::Verb::copyImage, {.paths = {*path}}));
}

void VTFinderSync::imageTools(const MenuItem&) {
    const auto paths = allImageSelection();
    if (!paths) {
        log_.write("imageTools: selection is not all images, ignored");
        return;
    }
    log_.write(fmt::format("imageTools count={}", paths->size()));
    sendCommand(makeCommand(VTCommand::Verb::imageTools, {.paths = *paths}));
}

void VTFinderSync::compress(const MenuItem&) {
    const auto& paths = explicitlySelectedPaths();
    const auto folder = targetedFolderPath();
    if (paths.empty()) {
        log_.write("archiveCompress: empty selection, ignored");
        return;
    }
    log_.write(fmt::format("archiveCompress count={} target={}", paths.size(), orDash(folder)));
    sendCommand(makeCommand(VTCommand::Verb::archiveCompress, {.paths = paths, .targetPath = folder}));
}

void VTFinderSync::extractArchive(const MenuItem&) {
    const auto& paths = explicitlySelectedPaths();
    const auto folder = targetedFolderPath();
    if (!Archives::isExtractableZip(paths)) {
        log_.write("archiveExtract: not a single .zip selection, ignored");
        return;
    }
    log_.write(fmt::format("archiveExtract zip={} target={}", paths.front(), orDash(folder)));
    sendCommand(makeCommand(VTCommand::Verb::archiveExtract, {.paths = paths, .targetPath = folder}));
}

void VTFinderSync::smartSelect(const MenuItem& sender) {
    sendSelectionOrFolder(VTCommand::Verb::smartSelect, "smartSelect", sender);
}

void VTFinderSync::compareSync(const MenuItem& sender) {
    sendSelectionOrFolder(VTCommand::Verb::compareSync, "compareSync", sender);
}

void VTFinderSync::sendSelectionOrFolder(VTCommand::Verb verb, const std::string& name,
                                         const MenuItem& sender) {
    // The selection travels only from the menu for selected items.
    const auto paths = sender.tag == 1 ? explicitlySelectedPaths() : std::vector<std::string>{};
    const auto folder = targetedFolderPath();
    if (paths.empty() && !folder) {
        log_.write(fmt::format("{}: no selection or Finder folder, ignored", name));
        return;
    }
    log_.write(fmt::format("{} count={} target={}", name, paths.size(), orDash(folder)));
    sendCommand(makeCommand(verb, {.paths = paths, .targetPath = folder}));
}

void VTFinderSync::quickActionMove(const MenuItem& sender) {
    sendQuickActionTransfer(VTCommand::Verb::moveToFavorite, sender);
}

void VTFinderSync::quickActionCopy(const MenuItem& sender) {
    sendQuickActionTransfer(VTCommand::Verb::copyToFavorite, sender);
}

void VTFinderSync::sendQuickActionTransfer(VTCommand::Verb verb, const MenuItem& sender) {
    const auto& paths = explicitlySelectedPaths();
    const auto verbText = toString(verb);
    if (paths.empty()) {
        log_.write(fmt::format("{} quickAction: empty selection, ignored", verbText));
        return;
    }
    const auto entry = quickActionEntry(sender.tag);
    if (!entry || entry->kind != QuickActions::Kind::recentDestination) {
        log_.write(fmt::format("{} quickAction: tag {} unresolved, ignored", verbText, sender.tag));
        return;
    }
    if (sender.shownDestination && *sender.shownDestination != entry->payload) {
        log_.write(fmt::format("{} quickAction: tag {} now names {} instead of {}, ignored", verbText,
                               sender.tag, entry->payload, *sender.shownDestination));
        return;
    }
    log_.write(fmt::format("{} quickAction dest={} count={}", verbText, entry->payload, paths.size()));
    sendCommand(makeCommand(verb, {.paths = paths, .targetPath = entry->payload}));
}

void VTFinderSync::quickActionReopen(const MenuItem& sender) {
    const auto entry = quickActionEntry(sender.tag);
    if (!entry || entry->kind != QuickActions::Kind::shelfSet) {
        log_.write(fmt::format("quickAction reopen: tag {} unresolved, ignored", sender.tag));
        return;
    }
    log_.write(fmt::format("quickAction reopen set={}", entry->title));
    sendCommand(makeCommand(VTCommand::Verb::reopenWorkspace, {.targetPath = entry->payload}));
}

void VTFinderSync::quickActionRenamePreset(const MenuItem& sender) {
    const auto& paths = explicitlySelectedPaths();
    if (paths.empty()) {
        log_.write("quickAction rename preset: empty selection, ignored");
        return;
    }
    const auto entry = quickActionEntry(sender.tag);
    if (!entry || entry->kind != QuickActions::Kind::renamePreset) {
        log_.write(fmt::format("quickAction rename preset: tag {} unresolved, ignored", sender.tag));
        return;
    }
    log_.write(fmt::format("quickAction rename preset={} count={}", entry->title, paths.size()));
    sendCommand(
        makeCommand(VTCommand::Verb::batchRename, {.paths = paths, .renamePresetID = entry->payload}));
}

void VTFinderSync::quickActionSyncPreset(const MenuItem& sender) {
    const auto entry = quickActionEntry(sender.tag);
    if (!entry || entry->kind != QuickActions::Kind::syncPreset) {
        log_.write(fmt::format("quickAction sync preset: tag {} unresolved, ignored", sender.tag));
        return;
    }
    log_.write(fmt::format("quickAction sync preset={}", entry->title));
    sendCommand(makeCommand(VTCommand::Verb::compareSync, {.syncPresetID = entry->payload}));
}

void VTFinderSync::copyReference(const MenuItem& sender) {
    if (sender.tag < 0 || std::size_t(sender.tag) >= ReferenceCopyKinds::allCases.size())
        return;
    const char* label = referenceLabels[sender.tag];
    const auto paths = selectedPaths();
    if (paths.empty()) {
        log_.write(fmt::format("copyReference {}: empty selection, ignored", label));
        return;
    }
    log_.write(fmt::format("copyReference {} → app count={}", label, paths.size()));
    sendCommand(makeCommand(
        VTCommand::Verb::copyReference,
        {.paths = paths, .referenceKind = ReferenceCopyKinds::allCases[std::size_t(sender.tag)]}));
}

void VTFinderSync::openHere(const MenuItem& sender) {
    const auto kind = OpenAppKinds::fromNumber(sender.tag);
    if (!kind)
        return;
    const auto folder = resolvedOpenFolder();
    if (!folder) {
        log_.write("openHere: no resolvable folder, ignored");
        return;
    }
    log_.write(fmt::format("openHere kind={} folder={}", sender.tag, *folder));
    sendCommand(makeCommand(VTCommand::Verb::openHere, {.paths = {*folder}, .appKind = kind}));
}

void VTFinderSync::copyCdCommand(const MenuItem&) {
    const auto folder = resolvedOpenFolder();
    if (!folder) {
        log_.write("copyCdCommand: no resolvable folder, ignored");
        return;
    }
    log_.write(fmt::format("copyCdCommand → app folder={}", *folder));
    sendCommand(makeCommand(VTCommand::Verb::copyCdCommand, {.paths = {*folder}}));
}

void VTFinderSync::addToShelf(const MenuItem* sender) {
    // Menus other than the one for selected items add what the click was over, the folder included.
    const bool container = sender && sender->tag == 2;
    const auto paths = container ? selectedPaths() : explicitlySelectedPaths();
    if (paths.empty()) {
        log_.write("addToShelf: empty selection, ignored");
        return;
    }
    log_.write(fmt::format("addToShelf surface={} paths={} target={}", container ? "container" : "items",
                           LogFormat::list(paths), orDash(host_.targetedPath)));
    sendCommand(makeCommand(VTCommand::Verb::addToShelf, {.paths = paths, .targetPath = host_.targetedPath}));
}

} // namespace veltrip
