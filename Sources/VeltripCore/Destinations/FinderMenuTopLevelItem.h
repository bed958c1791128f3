#pragma once

namespace veltrip {

// The entries a file-manager menu can show at its top level; the menu program gives each its title,
// symbol and action.
enum class FinderMenuTopLevelItem {
    addToShelf,
    shelf,
    copyReferences,
    copyImage,
    imageTools,
    batchRename,
    singleFileRename,
    editTags,
    compress,
    extract,
    smartSelect,
    compareSync,
    duplicateScan,
    tidyFolder,
    open,
    repeatLastTransfer,
    moveTo,
    copyTo,
    copyToDesktop,
    moveToTrash,
    deleteImmediately,
    quickActions,
    activityHistory,
    preferences,
};

} // namespace veltrip
