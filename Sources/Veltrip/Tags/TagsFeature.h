#pragma once

#include "VeltripCore/Channel/VTCommand.h"
#include "VeltripCore/Tags/FinderTagsFileTags.h"
#include "VeltripPlatform/TagStore.h"

#include <memory>
#include <string>
#include <vector>

namespace veltrip {

class AppDelegate;
class TagEditorWindowController;

// Editing the tags of the selected items, and the one place the app writes tags. Every read and
// write goes through the app's TagStore.
class TagsFeature {
public:
    explicit TagsFeature(AppDelegate& app);
    ~TagsFeature();

    void handleEditTags(const VTCommand& command);

    // The Edit Tags window, made on first use and kept.
    TagEditorWindowController& tagEditorWindowController();

    // One record per path, in order; a file whose tags cannot be read shows none.
    std::vector<FinderTags::FileTags> currentFileTags(const std::vector<std::string>& paths) const;
    // Writes each file's whole new list and logs it; returns how many files were written. A file
    // whose tags cannot be read just before is left alone: its new list was planned from tags the
    // app never saw.
    int applyTagWrites(const std::vector<FinderTags::FileTags>& writes) const;
    // Replaces one file's tags; none on success, else why not. Logs nothing.
    TagStore::Error writeFinderTags(const std::vector<std::string>& names, const std::string& path) const;

private:
    AppDelegate& app_;
    std::unique_ptr<TagEditorWindowController> tagEditorWindowController_;
};

} // namespace veltrip
