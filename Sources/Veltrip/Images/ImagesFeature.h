#pragma once

#include "VeltripCore/Channel/VTCommand.h"
#include "VeltripCore/Images/ImageToolsExecutionReport.h"
#include "VeltripCore/Images/ImageToolsPlan.h"
#include "VeltripCore/Images/PixelSize.h"
#include "VeltripPlatform/FileIdentity.h"
#include "VeltripPlatform/Pasteboard.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltrip {

class AppDelegate;
class ImageToolsWindowController;

// Copying an image to the clipboard, and the Resize or Convert Images window with its jobs: runs of
// the image processor on the file queue, recorded in the activity history, and Undo of a run.
class ImagesFeature {
public:
    using Reports = std::vector<ImageToolsExecutionReport>;

    explicit ImagesFeature(AppDelegate& app);
    ~ImagesFeature();

    void handleCopyImage(const VTCommand& command);
    void handleImageTools(const VTCommand& command);
    // The Shelf's entry: the window for these images, and their outputs back onto the Shelf.
    void openFromShelf(const std::vector<std::string>& paths);

    // Made on first use and kept.
    ImageToolsWindowController& imageToolsWindowController();

    // Runs the operations one after another on the file queue, logs and records them, and calls the
    // completion on the main thread with one report per operation. Returns at once.
    void executeImageTools(const std::vector<ImageTools::PlannedOp>& operations,
                           std::function<void(Reports)> completion);
    // Moves outputs of earlier runs to the Trash on the file queue and calls the completion on the
    // main thread with how many went. A path is trashed only while it is still the very file a run
    // wrote there; anything else at that path is left alone. Returns at once.
    void trashImageOutputs(const std::vector<std::string>& paths, std::function<void(int)> completion);

private:
    // `refusedSize`: the source's size when it has more pixels than may be decoded.
    // No image: refused for its size, damaged, or not an image at all.
    void finishCopyImage(const std::string& path, const std::shared_ptr<const Pasteboard::Image>& image,
                         std::optional<PixelSize> refusedSize, bool damaged);

    AppDelegate& app_;
    std::unique_ptr<ImageToolsWindowController> imageToolsWindowController_;
    // Each output as it was written, so that Undo can tell it from a file put there since.
    std::map<std::string, FileIdentity> createdOutputs_;
};

} // namespace veltrip
