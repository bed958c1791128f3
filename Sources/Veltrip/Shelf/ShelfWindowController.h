#pragma once

#include "Veltrip/AppServices.h"
#include "Veltrip/Shelf/ShelfModel.h"

#include "VeltripCore/FileOps/FileOpKind.h"

#include <functional>
#include <string>
#include <vector>

namespace veltrip {

// The Shelf panel as the rest of the app reaches it: its model, and the callbacks through which it
// hands transfers back to the app. The panel itself comes with the Shelf's window; until then there
// is no window and the callbacks are only installed.
class ShelfWindowController {
public:
    // The model keeps its items in shelf.json in the app's support folder and works through the
    // app's main queue, file manager and copy.
    explicit ShelfWindowController(AppServices& services)
        : model_(Shelf::storeURL(),
                 ShelfModel::Services{services.mainQueue, services.workspace, services.fileOps.copy}) {
        model_.onImageTools = [this](const std::vector<std::string>& paths) {
            if (onImageTools)
                onImageTools(paths);
        };
    }
    ShelfWindowController(const ShelfWindowController&) = delete;
    ShelfWindowController& operator=(const ShelfWindowController&) = delete;

    // "Move Here" / "Copy Here": the kind, the destination folder and the Shelf's paths.
    std::function<void(FileOpKind kind, const std::string& destination,
                       const std::vector<std::string>& paths)>
        onShelfHere;
    // The image tools for the Shelf's chosen images, in Shelf order.
    std::function<void(const std::vector<std::string>& paths)> onImageTools;
    // Gathering into a new folder: the parent folder, the requested name and the sources.
    std::function<void(const std::string& parent, const std::string& requestedName,
                       const std::vector<std::string>& sources)>
        onGatherIntoNewFolder;

    ShelfModel& model() { return model_; }

private:
    ShelfModel model_;
};

} // namespace veltrip
