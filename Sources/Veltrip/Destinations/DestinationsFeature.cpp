/*
 * Seeds the stored favourites and opens the window that edits them. The window's controller is
 * made on first use and kept, with a reader that asks the app's Finder window locator for the
 * current folder. Seeding works on the store alone and does not create the window.
 */
#include "Veltrip/Destinations/DestinationsFeature.h"

#include "Veltrip/AppDelegate.h"
#include "Veltrip/Destinations/DestinationManagerWindowController.h"
#include "Veltrip/Shelf/FinderWindowLocator.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/Foundation/LogFormat.h"

#include <fmt/format.h>

#include <sys/stat.h>

namespace veltrip {

DestinationsFeature::DestinationsFeature(AppDelegate& app) : app_(app) {}

DestinationsFeature::~DestinationsFeature() = default;

void DestinationsFeature::seedFavoritesIfNeeded() {
    // Any existing path passes this test, a file as well as a folder.
    const auto seeding = Favorites::seedIfNeeded(Favorites::defaultCandidates(), [](const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0;
    });
    // Logged only when the records had to be rebuilt; the optional's value says what state they
    // were in.
    if (seeding.rebuiltFromPathList)
        VTLog::write(
            fmt::format("favorites: the stored records are {}, {} favourite(s) rebuilt from the older "
                        "path list",
                        *seeding.rebuiltFromPathList, seeding.records.size()));
    std::vector<std::string> shown;
    for (const auto& record : seeding.records)
        shown.push_back(record.displayLabel() + "=" + record.path);
    VTLog::write("favorites: " + LogFormat::list(shown));
}

void DestinationsFeature::showDestinations() {
    destinationManagerWindowController().showWindow();
}

DestinationManagerWindowController& DestinationsFeature::destinationManagerWindowController() {
    if (!destinationManagerWindowController_) {
        destinationManagerWindowController_ = std::make_unique<DestinationManagerWindowController>(
            [weak = app_.lifetime()](std::function<void(CurrentFinderFolder)> completion) {
                // The reader may be called when the app is already gone. It still has to answer,
                // since the window ignores further clicks until its completion runs.
                auto self = weak.lock();
                if (!self) {
                    completion(CurrentFinderFolder::noFolder());
                    return;
                }
                self->finderWindowLocator().readCurrentFolder(std::move(completion));
            });
        // Registered once, when the controller is made, so the window's wording follows the file
        // manager's name.
        app_.services().fileManagerOwner->keepNaming(destinationManagerWindowController_.get());
    }
    return *destinationManagerWindowController_;
}

} // namespace veltrip
