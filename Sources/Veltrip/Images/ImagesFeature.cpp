/*
 * Runs image work as file jobs and brings each result back to the main thread. executeImageTools,
 * trashImageOutputs and handleCopyImage each schedule a job, whose last step posts to the main
 * thread, where the windows, the notices, the clipboard and createdOutputs_ are used. A finished
 * run leaves the identity of the files it wrote in createdOutputs_; trashImageOutputs compares
 * against these before it trashes a file, then drops them. The tools window reaches both jobs
 * through handlers given to it when it is made.
 */
#include "Veltrip/Images/ImagesFeature.h"

#include "Veltrip/Activity/ActivityFeature.h"
#include "Veltrip/Activity/ActivityHistoryWindowController.h"
#include "Veltrip/AppDelegate.h"
#include "Veltrip/FileJobs/TransferJobSteps.h"
#include "Veltrip/Images/ImageToolsWindowController.h"
#include "Veltrip/Shelf/ShelfFeature.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Foundation/Date.h"
#include "VeltripCore/Foundation/Uuid.h"
#include "VeltripCore/History/ActivityHistory.h"
#include "VeltripCore/Images/ImagePixelBound.h"
#include "VeltripCore/References/ReferenceFormat.h"
#include "VeltripCore/Shelf/Shelf.h"
#include "VeltripDesktop/ImageProcessor.h"
#include "VeltripDesktop/UprightImage.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace veltrip {

namespace {

// Takes the place of a trash error, so it is worded to end the log line "could not trash <path>:
// ...".
constexpr const char* changedSinceCreated = "changed since it was created";

} // namespace

ImagesFeature::ImagesFeature(AppDelegate& app) : app_(app) {}

// Defaulted here, not in the header, because the unique_ptr needs the complete
// ImageToolsWindowController to delete it and the header only declares that class.
ImagesFeature::~ImagesFeature() = default;

ImageToolsWindowController& ImagesFeature::imageToolsWindowController() {
    if (!imageToolsWindowController_) {
        // The handlers hold the app weakly and look this feature up again through it. Once the app
        // is gone they do nothing, and the completion is not called.
        std::weak_ptr<AppDelegate> app = app_.lifetime();
        imageToolsWindowController_ = std::make_unique<ImageToolsWindowController>(
            [app](const std::vector<ImageTools::PlannedOp>& operations,
                  std::function<void(Reports)> completion) {
                if (auto self = app.lock())
                    self->images().executeImageTools(operations, std::move(completion));
            },
            [app](const std::vector<std::string>& paths, std::function<void(int)> completion) {
                if (auto self = app.lock())
                    self->images().trashImageOutputs(paths, std::move(completion));
            },
            [app](const std::vector<std::string>& paths) {
                if (auto self = app.lock())
                    self->activity().revealPathsInFinder(paths, true);
            });
    }
    return *imageToolsWindowController_;
}

void ImagesFeature::handleImageTools(const VTCommand& command) {
    std::vector<std::string> paths;
    for (const auto& path : command.paths)
        paths.push_back(ReferenceFormat::stripTrailingSlashes(path));
    // Checked before the window is asked for, so a command without paths neither makes nor shows
    // it.
    if (paths.empty()) {
        VTLog::write("imageTools: no paths, ignored");
        return;
    }
    VTLog::write(fmt::format("imageTools: {} image(s)", paths.size()));
    imageToolsWindowController().show(paths);
}

void ImagesFeature::openFromShelf(const std::vector<std::string>& paths) {
    std::weak_ptr<AppDelegate> app = app_.lifetime();
    // The callback brings a run's outputs back to the Shelf. handleImageTools passes none, so its
    // outputs are not added there.
    imageToolsWindowController().show(paths, [app](const std::vector<std::string>& outputs) {
        auto self = app.lock();
        if (!self)
            return;
        self->shelf().shelfWindowController().model().add(Shelf::normalize(outputs));
        self->shelf().showShelf();
    });
}

void ImagesFeature::executeImageTools(const std::vector<ImageTools::PlannedOp>& operations,
                                      std::function<void(Reports)> completion) {
    // Taken before the job is queued, so the recorded duration includes any wait behind other file
    // jobs.
    const Date startedAt = Date::now();
    app_.scheduleFileJob([operations, startedAt, completion = std::move(completion)](AppDelegate& self) {
        // No panel offers a Cancel here; only a quit stops the run, between images.
        const auto token = self.jobSteps().quitToken();
        // The job's folder is that of the first destination. The empty check is needed because
        // front() on an empty vector is undefined.
        RecordedJob job(JobRecord::begun(
            "imageTools", JobRecord::Check::output,
            operations.empty() ? std::string() : ReferenceFormat::parent(operations.front().destination),
            startedAt));
        for (const auto& operation : operations) {
            job.record().items.push_back(
                {operation.source, operation.destination, std::nullopt, std::nullopt});
            job.record().addScratch(ReferenceFormat::parent(operation.destination),
                                    ImageProcessor::temporaryPrefix);
        }
        // Written once every item and scratch folder is listed and before the first image is
        // processed, so a run killed midway leaves a record of all it planned.
        job.write();
        Reports reports;
        std::vector<std::pair<std::string, FileIdentity>> written;
        // Index of the first operation a quit kept from running; operations.size() means that all
        // were reached.
        std::size_t unreachedFrom = operations.size();
        for (const auto& operation : operations) {
            if (token->cancelled()) {
                // reports.size() is the index of the current operation, and min keeps the first
                // one skipped. With 5 operations and a quit after 2, the third gives min(5, 2) = 2
                // and the fourth min(2, 3) = 2. The loop goes on instead of breaking so that each
                // operation still gets its report.
                unreachedFrom = std::min(unreachedFrom, reports.size());
                reports.push_back({operation.source, operation.destination, false, "Cancelled"});
                continue;
            }
            auto report = ImageProcessor::process(operation);
            // Taken at once, before anyone could put something else there.
            if (report.completed) {
                // If no identity can be read, the path is not added to `written`, and this run
                // gives Undo nothing to match the file against.
                if (auto identity = FileIdentity::of(report.destination))
                    written.emplace_back(report.destination, *identity);
            }
            VTLog::write(fmt::format(
                "KW_OP imageTools {} {} -> {}{}", report.completed ? "completed" : "FAILED", report.source,
                report.destination, report.error ? " err=" + *report.error : std::string()));
            reports.push_back(std::move(report));
        }
        const auto completed =
            std::count_if(reports.begin(), reports.end(), [](const auto& r) { return r.completed; });
        VTLog::write(fmt::format("KW_OP imageTools DONE {}/{} completed", completed, reports.size()));

        // Failures are recorded with their reasons, as every job's are, also when nothing was written;
        // the images a quit kept the run from reaching are cancelled, as the next start records them
        // after a kill.
        auto entry = ActivityHistory::imageToolsEntry(reports, startedAt, Date::now(), job.id());
        // Items are addressed by report index, so this relies on the entry keeping the order of
        // the reports. In the example above, items 2 to 4 become cancelled and lose their error
        // text, since the outcome already says it.
        for (std::size_t index = unreachedFrom; entry && index < entry->items.size(); ++index) {
            entry->items[index].outcome = ActivityHistory::Outcome::cancelled;
            entry->items[index].error.reset();
        }
        if (entry) {
            // A failure to record is only logged; the window still gets its reports.
            const auto recorded = self.activity().activityHistoryStore().record(*entry);
            const auto described =
                fmt::format("imageTools {} dest={}", entry->resultLine(), entry->destination);
            VTLog::write(recorded.failure
                             ? "activity: could not record " + described + " (" + *recorded.failure + ")"
                             : "activity: recorded " + described);
        }
        self.postToMain(
            [reports = std::move(reports), written = std::move(written), completion](AppDelegate& self) {
                // Stored before the completion runs, so an Undo started from then on finds them. A
                // path written again gets the newer identity in place of the old one.
                for (const auto& [path, identity] : written)
                    self.images().createdOutputs_[path] = identity;
                self.activity().activityHistoryWindowController().reload();
                completion(reports);
            });
    });
}

void ImagesFeature::trashImageOutputs(const std::vector<std::string>& paths,
                                      std::function<void(int)> completion) {
    // The identities are copied out here because createdOutputs_ has no lock and the job must not
    // read it while the main thread may change it.
    std::vector<std::pair<std::string, std::optional<FileIdentity>>> outputs;
    for (const auto& path : paths) {
        const auto found = createdOutputs_.find(path);
        outputs.emplace_back(path,
                             found == createdOutputs_.end() ? std::nullopt : std::optional(found->second));
    }
    app_.scheduleFileJob([outputs, completion = std::move(completion)](AppDelegate& self) {
        int trashed = 0;
        for (const auto& [path, created] : outputs) {
            std::optional<std::string> error;
            // A file that is gone fails in the Trash with the system's own reason.
            const auto now = FileIdentity::of(path);
            // A file that exists without a known identity counts as changed and stays. With three
            // outputs, one of them replaced since the run, two go to the Trash and the completion
            // gets 2.
            if (now && (!created || *now != *created))
                error = changedSinceCreated;
            else
                error = self.services().fileOps.trash(path);
            if (error) {
                VTLog::write(fmt::format("imageTools undo: could not trash {}: {}", path, *error));
                continue;
            }
            ++trashed;
        }
        VTLog::write(fmt::format("imageTools undo: trashed {}/{} output(s)", trashed, outputs.size()));
        self.postToMain([outputs, trashed, completion](AppDelegate& self) {
            // Every path is forgotten, trashed or not; asking again for one that stayed finds no
            // identity and leaves the file alone.
            for (const auto& output : outputs)
                self.images().createdOutputs_.erase(output.first);
            completion(trashed);
        });
    });
}

void ImagesFeature::handleCopyImage(const VTCommand& command) {
    if (command.paths.empty()) {
        VTLog::write("copyImage: no path, ignored");
        return;
    }
    // Only the first path is copied; any others are ignored.
    const std::string path = command.paths.front();
    app_.scheduleFileJob([path](AppDelegate& self) {
        std::shared_ptr<const Pasteboard::Image> image;
        std::optional<PixelSize> refusedSize;
        bool damaged = false;
        // The size is asked for first so that an image over the bound is never decoded. An unknown
        // size still goes on to read, and isDamaged is asked only after that fails. At most one of
        // image, refusedSize and damaged is set; none means the file is not a readable image.
        const auto size = UprightImage::size(path);
        if (size && !ImagePixelBound::allowsDecoding(*size))
            refusedSize = size;
        else if (auto decoded = UprightImage::read(path))
            image = std::make_shared<const Pasteboard::Image>(std::move(*decoded));
        else
            damaged = UprightImage::isDamaged(path);
        self.postToMain([path, image, refusedSize, damaged](AppDelegate& self) {
            self.images().finishCopyImage(path, image, refusedSize, damaged);
        });
    });
}

void ImagesFeature::finishCopyImage(const std::string& path,
                                    const std::shared_ptr<const Pasteboard::Image>& image,
                                    std::optional<PixelSize> refusedSize, bool damaged) {
    auto& notice = app_.jobSteps().resultHUDWindowController();
    // Tested before the missing image, because a refused image is null too and would otherwise be
    // reported as unreadable.
    if (refusedSize) {
        VTLog::write(fmt::format("copyImage: {} has {} \u00d7 {} pixels, more than {}; not decoded", path,
                                 refusedSize->width, refusedSize->height,
                                 ImagePixelBound::maximumSourcePixels));
        notice.showNotice("exclamationmark.triangle.fill", HUDTint::systemYellow, "Couldn't copy image",
                          "This image is too large to copy.", std::nullopt);
        return;
    }
    if (!image && damaged) {
        VTLog::write("copyImage: " + path + " is damaged; not copied");
        notice.showNotice("exclamationmark.triangle.fill", HUDTint::systemYellow, "Couldn't copy image",
                          "The image file is damaged.", std::nullopt);
        return;
    }
    if (!image) {
        VTLog::write("copyImage: could not decode image at " + path);
        notice.showNotice("exclamationmark.triangle.fill", HUDTint::systemYellow, "Couldn't copy image",
                          "This file isn't a readable image.", std::nullopt);
        return;
    }
    // The image is non-null from here on, since the returns above cover each case without one.
    const bool copied = app_.services().pasteboard.setImage(*image);
    VTLog::write(fmt::format("copyImage: {} {}", copied ? "copied" : "FAILED", path));
    if (copied)
        notice.showNotice("checkmark.circle.fill", HUDTint::systemGreen, "Image copied",
                          ReferenceFormat::name(path), std::nullopt);
    else
        notice.showNotice("exclamationmark.triangle.fill", HUDTint::systemYellow, "Couldn't copy image",
                          "The clipboard rejected the image.", std::nullopt);
}

} // namespace veltrip
