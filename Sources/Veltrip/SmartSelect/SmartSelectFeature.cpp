/*
 * Turns a smart select command into items for the Select Matching window and carries out what the
 * window asks for. A command's selection, or else its target folder's children, becomes a list of
 * paths; each path is read into a source and the list is handed to the window. The window is
 * created once with handlers that lead back through the app to the Shelf, rename, file job and tag
 * features. Reading sources and applying tags live here, so the window's refresh and tag actions
 * return to this class.
 */
#include "Veltrip/SmartSelect/SmartSelectFeature.h"

#include "Veltrip/Activity/ActivityFeature.h"
#include "Veltrip/AppDelegate.h"
#include "Veltrip/FileJobs/FileJobsFeature.h"
#include "Veltrip/Rename/BatchRenameWindowController.h"
#include "Veltrip/Rename/RenameFeature.h"
#include "Veltrip/Shelf/ShelfFeature.h"
#include "Veltrip/SmartSelect/SmartSelectWindowController.h"
#include "Veltrip/Tags/TagsFeature.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/References/ReferenceFormat.h"
#include "VeltripCore/Shelf/Shelf.h"
#include "VeltripCore/SmartSelect/SmartSelectListing.h"
#include "VeltripCore/Tags/FinderTags.h"

#include <fmt/format.h>

#include <algorithm>

namespace veltrip {

SmartSelectFeature::SmartSelectFeature(AppDelegate& app) : app_(app) {}

// Defined here, where SmartSelectWindowController is a complete type; the header only declares it,
// and the unique_ptr needs the full type to delete the window.
SmartSelectFeature::~SmartSelectFeature() = default;

// A selection wins over a target folder: when both are given, the folder is ignored.
void SmartSelectFeature::handleSmartSelect(const VTCommand& command) {
    std::vector<std::string> selected;
    for (const auto& path : command.paths)
        selected.push_back(ReferenceFormat::stripTrailingSlashes(Text::trimmed(path)));
    selected = Shelf::normalize(selected);

    SmartSelect::Scope scope = SmartSelect::Scope::selection;
    std::string description = "Finder selection";
    std::vector<std::string> items;
    // Tested after the clean-up, so a selection that normalizes to nothing falls through to the
    // target folder.
    if (!selected.empty()) {
        items = std::move(selected);
    } else if (command.targetPath) {
        scope = SmartSelect::Scope::folder;
        description = ReferenceFormat::stripTrailingSlashes(Text::trimmed(*command.targetPath));
        // The cleaned folder path serves both as the window's description and as the folder to
        // list. A folder that cannot be listed gives no items, and the window still opens, with
        // zero rows.
        items = immediateChildren(description);
    } else {
        VTLog::write("smartSelect: no selection or target folder, ignored");
        return;
    }
    VTLog::write(fmt::format("smartSelect: preview {} item(s) scope={} source={}", items.size(),
                             toString(scope), description));
    SmartSelectWindowController& window = smartSelectWindowController();
    std::vector<SmartSelect::Source> sources;
    sources.reserve(items.size());
    for (const auto& path : items)
        sources.push_back(smartSelectSource(path));
    // The sources carry the paths by now, so these strings are let go before the window takes over
    // a possibly large list.
    items = {};
    window.show(scope, description, std::move(sources));
}

// The reference stays valid for as long as this object lives, since the window is not replaced
// once made.
SmartSelectWindowController& SmartSelectFeature::smartSelectWindowController() {
    if (!smartSelectWindowController_) {
        // The handlers hold the app weakly and lock it on each call, so the window does not keep
        // the app alive and a late click after its end does nothing.
        std::weak_ptr<AppDelegate> weak = app_.lifetime();
        SmartSelectWindowController::Handlers handlers;
        handlers.select = [weak](const std::vector<std::string>& paths) {
            if (auto self = weak.lock())
                self->activity().revealPathsInFinder(paths, true);
        };
        handlers.addToShelf = [weak](const std::vector<std::string>& paths) {
            if (auto self = weak.lock()) {
                self->shelf().shelfWindowController().model().add(Shelf::normalize(paths));
                self->shelf().showShelf();
            }
        };
        handlers.rename = [weak](const std::vector<std::string>& paths) {
            if (auto self = weak.lock())
                self->rename().showBatchRename(paths, std::nullopt);
        };
        handlers.move = [weak](const std::vector<std::string>& paths) {
            if (auto self = weak.lock())
                self->fileJobs().moveOrCopy(FileOpKind::move, paths, std::nullopt);
        };
        handlers.copy = [weak](const std::vector<std::string>& paths) {
            if (auto self = weak.lock())
                self->fileJobs().moveOrCopy(FileOpKind::copy, paths, std::nullopt);
        };
        // The arguments change places on the way: the window passes paths then tag, applyTag takes
        // tag then paths. Without the app the count is 0.
        handlers.tag = [weak](const std::vector<std::string>& paths, const std::string& tag) {
            auto self = weak.lock();
            return self ? self->smartSelect().applyTag(tag, paths) : 0;
        };
        // Returns one source per path, in the same order. Without the app each source holds just
        // its path, so the rows stay but their facts are blank.
        handlers.refresh = [weak](const std::vector<std::string>& paths) {
            std::vector<SmartSelect::Source> sources;
            sources.reserve(paths.size());
            auto self = weak.lock();
            for (const auto& path : paths)
                sources.push_back(
                    self ? self->smartSelect().smartSelectSource(path)
                         : SmartSelect::Source(path, false, false, std::nullopt, std::nullopt, {}));
            return sources;
        };
        // The handlers are moved in, so they must all be filled before this point.
        smartSelectWindowController_ =
            std::make_unique<SmartSelectWindowController>(std::move(handlers), app_.services().pasteboard);
        app_.services().fileManagerOwner->keepNaming(smartSelectWindowController_.get());
    }
    return *smartSelectWindowController_;
}

std::vector<std::string> SmartSelectFeature::immediateChildren(const std::string& folder) const {
    return SmartSelectListing::immediateChildren(folder);
}

SmartSelect::Source SmartSelectFeature::smartSelectSource(const std::string& path) const {
    return SmartSelectListing::source(path, *app_.services().tagStore);
}

int SmartSelectFeature::applyTag(const std::string& tag, const std::vector<std::string>& paths) const {
    const TagStore& store = *app_.services().tagStore;
    int tagged = 0;
    for (const auto& path : paths) {
        auto read = store.read(path);
        // A failed read skips the write: writing a list built without the item's present tags
        // could lose them.
        std::optional<std::string> error = read.error;
        if (!error) {
            auto& names = read.names;
            const std::string key = FinderTags::tagKey(tag);
            // Tags are compared by key, not by spelling. Adding "work" to an item tagged "Work"
            // and "Red" adds nothing, yet the unchanged list is still written and the item is
            // counted.
            const bool present = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
                return FinderTags::tagKey(name) == key;
            });
            if (!present)
                names.push_back(tag);
            error = app_.tags().writeFinderTags(names, path);
        }
        // Read and write errors end up in the same variable, so one branch logs both and moves on
        // to the next item. With 3 paths and one failure the result is 2 and the log says 2/3.
        if (error) {
            VTLog::write("smartSelect: tag failed " + path + " tag=" + tag + " err=" + *error);
            continue;
        }
        ++tagged;
    }
    VTLog::write(fmt::format("smartSelect: tagged {}/{} item(s) tag={}", tagged, paths.size(), tag));
    return tagged;
}

} // namespace veltrip
