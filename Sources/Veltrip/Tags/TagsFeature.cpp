/*
 * Handles the command to edit tags and does the reading and writing behind the editor window. The
 * command's paths are cleaned and handed to the window, whose callbacks come back through the app
 * to currentFileTags and applyTagWrites. Both use the app's one tag store.
 */
#include "Veltrip/Tags/TagsFeature.h"

#include "Veltrip/AppDelegate.h"
#include "Veltrip/Tags/TagEditorWindowController.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Foundation/LogFormat.h"
#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/References/ReferenceFormat.h"
#include "VeltripCore/Shelf/Shelf.h"

#include <fmt/format.h>

namespace veltrip {

TagsFeature::TagsFeature(AppDelegate& app) : app_(app) {}

TagsFeature::~TagsFeature() = default;

void TagsFeature::handleEditTags(const VTCommand& command) {
    std::vector<std::string> paths;
    for (const auto& path : command.paths)
        paths.push_back(ReferenceFormat::stripTrailingSlashes(Text::trimmed(path)));
    paths = Shelf::normalize(paths);
    // Tested after the cleaning, so a command left with no paths neither creates nor shows the
    // window.
    if (paths.empty()) {
        VTLog::write("editTags: no selected paths, ignored");
        return;
    }
    VTLog::write(fmt::format("editTags: editing tags on {} item(s)", paths.size()));
    tagEditorWindowController().show(paths);
}

TagEditorWindowController& TagsFeature::tagEditorWindowController() {
    if (!tagEditorWindowController_) {
        // The callbacks hold a weak pointer, so the window does not keep the app alive. Once the
        // app is gone, a read gives no records and a write reports 0 files.
        std::weak_ptr<AppDelegate> app = app_.lifetime();
        tagEditorWindowController_ = std::make_unique<TagEditorWindowController>(
            [app](const std::vector<std::string>& paths) {
                auto self = app.lock();
                return self ? self->tags().currentFileTags(paths) : std::vector<FinderTags::FileTags>{};
            },
            [app](const std::vector<FinderTags::FileTags>& writes) {
                auto self = app.lock();
                return self ? self->tags().applyTagWrites(writes) : 0;
            });
    }
    return *tagEditorWindowController_;
}

std::vector<FinderTags::FileTags> TagsFeature::currentFileTags(const std::vector<std::string>& paths) const {
    std::vector<FinderTags::FileTags> files;
    for (const auto& path : paths)
        files.emplace_back(path, app_.services().tagStore->read(path).names);
    return files;
}

int TagsFeature::applyTagWrites(const std::vector<FinderTags::FileTags>& writes) const {
    const TagStore& store = *app_.services().tagStore;
    int written = 0;
    for (const auto& write : writes) {
        // One error value serves both steps: the write runs only if the read succeeded, and its
        // result then takes the read's place for the test below.
        auto error = store.read(write.path).error;
        if (!error)
            error = store.write(write.path, write.tagNames);
        if (error) {
            VTLog::write(fmt::format("KW_OP tags failed {} err={}", write.path, *error));
            // A failure skips only its own file. With three writes and one failing, the other two
            // are still made, 2 is returned and the last log line says 2/3.
            continue;
        }
        ++written;
        VTLog::write(fmt::format("KW_OP tags applied {} -> {}", write.path, LogFormat::list(write.tagNames)));
    }
    VTLog::write(fmt::format("KW_OP tags DONE {}/{} applied", written, writes.size()));
    return written;
}

TagStore::Error TagsFeature::writeFinderTags(const std::vector<std::string>& names,
                                             const std::string& path) const {
    return app_.services().tagStore->write(path, names);
}

} // namespace veltrip
