/*
 * Carries out the shuttle's key presses, from the hotkey callback to the Shelf, a move command or
 * a notice. Staging checks that the file manager can be reached, settles the automation
 * permission, reads the selection, then adds the paths to the Shelf in a later turn of the main
 * queue. Dropping reads the front folder first and then hands the Shelf's items to the
 * current-folder feature as a move. Both share askingFinderAutomation_, which keeps a second
 * request from starting while one is waiting. Work that finishes later holds a weak pointer to
 * lifetime_ and does nothing once the shuttle is gone.
 */
#include "Veltrip/Shuttle/KeyboardShuttle.h"

#include "Veltrip/AppDelegate.h"
#include "Veltrip/CurrentFolder/CurrentFolderFeature.h"
#include "Veltrip/FileJobs/TransferJobSteps.h"
#include "Veltrip/SetupHealth/SetupHealthFeature.h"
#include "Veltrip/Shelf/FinderWindowLocator.h"
#include "Veltrip/Shelf/ShelfFeature.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Foundation/Uuid.h"
#include "VeltripCore/Shelf/Shelf.h"
#include "VeltripDesktop/X11FinderSelectionReader.h"

#include <fmt/format.h>

namespace veltrip {

namespace {

// Passed to showFinderAutomationBlocked when a refusal comes without an error number of its own;
// there it goes into the log, not into the notice.
constexpr int appleEventsRefused = -1743;

} // namespace

// The desktop's own shortcuts and clipboard reader, kept for as long as the shuttle.
struct KeyboardShuttle::Desktop {
    // Must stay declared before `selection`, which is built from *hotkeys: members are constructed
    // in this order and destroyed in reverse.
    std::unique_ptr<GlobalHotkeys> hotkeys = GlobalHotkeys::forApplication();
    std::unique_ptr<FinderSelectionReader> selection = X11FinderSelectionReader::forApplication(*hotkeys);

    // The result refers to this object's hotkeys and selection, so Desktop has to outlive it. The
    // empty third entry is finderAutomationStatus, so on this desktop staging skips the permission
    // question and goes straight to the read. The lambdas look each feature up through `app` when
    // called, not now.
    Services services(AppDelegate& app) {
        return Services{
            *hotkeys,
            *selection,
            {},
            [&app] { return app.finderWindowLocator().isFinderContextActive(true); },
            [&app](std::function<void(CurrentFinderFolder)> completion) {
                app.finderWindowLocator().readCurrentFolder(std::move(completion));
            },
            [&app] { return app.shelf().isShelfVisible(); },
            [&app] { app.shelf().hideShelf(); },
            [&app] { app.setupHealth().showSetupHealth(); },
        };
    }
};

// Relies on desktop_ being declared before services_ in the class, since services_ is filled from
// *desktop_.
KeyboardShuttle::KeyboardShuttle(AppDelegate& app)
    : app_(app), desktop_(std::make_unique<Desktop>()), services_(desktop_->services(app)),
      lifetime_(std::make_shared<KeyboardShuttle*>(this)) {}

// desktop_ stays null here, so the hotkeys and selection that `services` refers to belong to the
// caller and must outlive the shuttle.
KeyboardShuttle::KeyboardShuttle(AppDelegate& app, Services services)
    : app_(app), services_(std::move(services)), lifetime_(std::make_shared<KeyboardShuttle*>(this)) {}

// Defined where Desktop is a complete type, which unique_ptr needs to delete it. Members go in
// reverse order: askQueue_, then lifetime_, so late callbacks find nothing, then the hotkey
// manager while the hotkeys it uses in its own destructor still exist.
KeyboardShuttle::~KeyboardShuttle() = default;

ShuttleHotkeyManager& KeyboardShuttle::shuttleHotkeyManager() {
    if (!shuttleHotkeyManager_) {
        // The callbacks lock this on each press and skip the action if the shuttle has gone, so
        // none of them holds a bare `this`.
        const std::weak_ptr<KeyboardShuttle*> weak = lifetime_;
        shuttleHotkeyManager_ = std::make_unique<ShuttleHotkeyManager>(
            services_.hotkeys,
            [weak] {
                if (auto self = weak.lock())
                    (*self)->stageFinderSelectionToShelf(false);
            },
            [weak] {
                if (auto self = weak.lock())
                    (*self)->dropShelfIntoFrontFinderFolder();
            },
            [weak] {
                if (auto self = weak.lock())
                    (*self)->toggleShelfFromKeyboard();
            },
            [weak](const std::string& failedShortcuts) {
                if (auto self = weak.lock())
                    (*self)->showNotice("exclamationmark.triangle", true, "Shortcut unavailable",
                                        "Another app may be using " + failedShortcuts +
                                            ". The shuttle's other shortcuts still work.");
            });
    }
    return *shuttleHotkeyManager_;
}

// Runs at most twice for one press: once from the key, and again with afterAsking true when the
// permission question has been answered with anything but a denial.
void KeyboardShuttle::stageFinderSelectionToShelf(bool afterAsking) {
    if (saidOutOfReach(ShuttleHotkeys::stage))
        return;
    const std::weak_ptr<KeyboardShuttle*> weak = lifetime_;
    // The second run skips this check, so an answer that is still notDetermined can't lead to
    // asking again.
    if (!afterAsking && services_.finderAutomationStatus) {
        // False looks the status up without prompting; the prompting call with true is made on
        // askQueue_ below.
        switch (services_.finderAutomationStatus(false)) {
        case AutomationPermissionStatus::denied:
            showFinderAutomationBlocked(appleEventsRefused, ShuttleHotkeys::stage);
            return;
        case AutomationPermissionStatus::notDetermined:
            // Another press while a question or a drop's folder read is pending is ignored without
            // a notice.
            if (askingFinderAutomation_)
                return;
            askingFinderAutomation_ = true;
            VTLog::write("shuttle: asking for Finder automation (first use)");
            // Takes a copy of the status function and a reference to the main queue, so the
            // blocking call doesn't touch the shuttle from the worker thread.
            askQueue_.async([weak, status = services_.finderAutomationStatus, &mainQueue = app_.mainQueue()] {
                const AutomationPermissionStatus answer = status(true);
                // Back to the main queue before the flag is cleared or a notice shown, because the
                // shuttle's state belongs to the main thread.
                mainQueue.async([weak, answer] {
                    auto self = weak.lock();
                    if (!self)
                        return;
                    KeyboardShuttle& shuttle = **self;
                    shuttle.askingFinderAutomation_ = false;
                    VTLog::write(fmt::format("shuttle: Finder automation answer {}", toString(answer)));
                    // Only a plain denial stops here. With any other answer the selection is read,
                    // and an error from that read is reported by stageSelection.
                    if (answer == AutomationPermissionStatus::denied)
                        shuttle.showFinderAutomationBlocked(appleEventsRefused, ShuttleHotkeys::stage);
                    else
                        shuttle.stageFinderSelectionToShelf(true);
                });
            });
            return;
        // An unavailable target or unknown status isn't treated as a refusal: the read itself
        // shows whether the selection can be had.
        case AutomationPermissionStatus::granted:
        case AutomationPermissionStatus::targetUnavailable:
        case AutomationPermissionStatus::unknown:
            break;
        }
    }
    finderSelection([weak](const FinderSelectionResult& result) {
        if (auto self = weak.lock())
            (*self)->stageSelection(result);
    });
}

void KeyboardShuttle::finderSelection(std::function<void(FinderSelectionResult)> completion) {
    // Logs a reader error but passes the result on unchanged; stageSelection decides what the user
    // is told.
    services_.selection.read([completion = std::move(completion)](FinderSelectionResult result) {
        if (result.errorNumber)
            VTLog::write(fmt::format("shuttle: Finder selection AppleScript error {}: {}",
                                     *result.errorNumber, result.errorMessage));
        completion(result);
    });
}

void KeyboardShuttle::stageSelection(const FinderSelectionResult& result) {
    // A file manager that is slow to hand its selection over has refused nothing: pointing the
    // user at a permission would send them looking for a setting that does not exist.
    if (result.errorNumber && *result.errorNumber != FinderSelectionReader::timeoutError) {
        showFinderAutomationBlocked(*result.errorNumber, ShuttleHotkeys::stage);
        return;
    }
    // A timeout ends up here together with an empty selection, so both give the same mild notice
    // instead of the permission one.
    if (result.errorNumber || result.paths.empty()) {
        VTLog::write("shuttle: stage found no Finder selection");
        showNotice("tray.and.arrow.down", false, "Nothing to stage",
                   "Select items in " + fileManager().inSentence() + " first.");
        return;
    }
    const auto paths = Shelf::normalize(result.paths);
    services_.selection.activateFileManager();
    const std::weak_ptr<KeyboardShuttle*> weak = lifetime_;
    // Captures the normalized paths by value, since `result` is a reference that may no longer be
    // valid when this turn runs.
    app_.mainQueue().async([weak, paths] {
        auto self = weak.lock();
        if (!self)
            return;
        ShelfFeature& shelf = (*self)->app_.shelf();
        // Added before showShelf(), so the items are already in the model when the Shelf is shown.
        shelf.shelfWindowController().model().add(paths);
        shelf.showShelf();
        VTLog::write(fmt::format("shuttle: staged {} item(s) to Shelf", paths.size()));
    });
}

void KeyboardShuttle::dropShelfIntoFrontFinderFolder() {
    ShelfModel& model = app_.shelf().shelfWindowController().model();
    // Used only to see whether there is anything to drop. The plan isn't kept, because the Shelf
    // may change while the folder is read; dropInto makes a fresh one.
    if (model.prepareTransferHere().paths.empty()) {
        VTLog::write("shuttle: drop but Shelf is empty");
        showNotice("tray", false, "Shelf is empty",
                   "Stage items with " + ShuttleHotkeys::stage.displayString() + " first.");
        return;
    }
    // The busy test comes first, so a repeated press during a pending read shows no notice at all.
    if (askingFinderAutomation_ || saidOutOfReach(ShuttleHotkeys::drop))
        return;
    // Stays set until dropInto runs, so readCurrentFolder has to call its completion even when it
    // finds no folder; otherwise later drops would be ignored.
    askingFinderAutomation_ = true;
    const std::weak_ptr<KeyboardShuttle*> weak = lifetime_;
    auto answer = [weak, &mainQueue = app_.mainQueue()](CurrentFinderFolder folder) {
        // Always in a turn of its own, even when the folder was known at once.
        mainQueue.async([weak, folder] {
            if (auto self = weak.lock())
                (*self)->dropInto(folder);
        });
    };
    // With neither the file manager nor this app in front, the read is skipped and the drop ends
    // as "no folder", through the same queued path as a real answer.
    if (!services_.isFinderContextActive || services_.isFinderContextActive())
        services_.readCurrentFolder(answer);
    else
        answer(CurrentFinderFolder::noFolder());
}

void KeyboardShuttle::dropInto(const CurrentFinderFolder& folder) {
    // Cleared before the switch, so that each early return below leaves the shuttle ready for the
    // next press.
    askingFinderAutomation_ = false;
    switch (folder.kind) {
    case CurrentFinderFolder::Kind::noFolder:
        VTLog::write("shuttle: drop found no front Finder folder");
        showNotice("arrow.down.doc", false, "No folder open in " + fileManager().inSentence(),
                   folder.folderless ? folder.folderless->sentence(fileManager())
                                     : "Open the " + fileManager().beforeNoun() +
                                           " window you want to drop the Shelf into.");
        return;
    case CurrentFinderFolder::Kind::accessRefused:
        showFinderAutomationBlocked(appleEventsRefused, ShuttleHotkeys::drop);
        return;
    case CurrentFinderFolder::Kind::folder:
        break;
    }
    // Planned again with the Shelf as it is now. If it was emptied during the read, the drop ends
    // quietly.
    const auto plan = app_.shelf().shelfWindowController().model().prepareTransferHere();
    if (plan.paths.empty())
        return;
    VTLog::write(fmt::format("shuttle: dropping {} item(s) into {}", plan.paths.size(), folder.path));
    // Sets just the verb, the paths, the destination folder, a new id and the time; the optional
    // fields between stay unset.
    const VTCommand command(VTCommand::Verb::moveToCurrentFolder, plan.paths, folder.path, std::nullopt,
                            std::nullopt, std::nullopt, std::nullopt, Uuid::make(), Date::now());
    app_.currentFolder().handleCurrentFinderFolderFileOp(command, FileOpKind::move);
}

void KeyboardShuttle::toggleShelfFromKeyboard() {
    // A service set that provides isShelfVisible must provide hideShelf too, as it is called below
    // without a test.
    if (services_.isShelfVisible && services_.isShelfVisible()) {
        VTLog::write("shelf: user hid the Shelf");
        services_.hideShelf();
        return;
    }
    app_.shelf().showShelf();
}

// `retryKey` names the shortcut to press again once access is set up; `code` is only logged.
void KeyboardShuttle::showFinderAutomationBlocked(int code, const ShuttleHotkeys::Hotkey& retryKey) {
    const std::string keys = retryKey.displayString();
    VTLog::write(fmt::format(
        "shuttle: {} blocked by Apple Events (error {}); pointing at Automation settings", keys, code));
    // The notice's button may be pressed after the shuttle is gone, so its action holds a weak
    // pointer as well.
    const std::weak_ptr<KeyboardShuttle*> weak = lifetime_;
    app_.jobSteps().resultHUDWindowController().showNotice(
        "exclamationmark.triangle.fill", HUDTint::systemYellow,
        "Veltrip can't read " + fileManager().inSentence(),
        "Set it up in Setup Health\u2019s Automation row, then press " + keys + " again.",
        NoticeAction{"Setup Health", "gearshape", [weak] {
                         if (auto self = weak.lock())
                             (*self)->services_.openAutomationSettings();
                     }});
}

bool KeyboardShuttle::saidOutOfReach(const ShuttleHotkeys::Hotkey& key) {
    // An empty answer means the windows can be seen and the caller may go on; a value is the
    // reason, which is logged but not shown.
    const auto unseen = app_.services().finderHost->whyFinderWindowsAreUnseen();
    if (!unseen)
        return false;
    // Any key other than stage gets the drop wording, so a further key would need its own text
    // here.
    const bool staging = key == ShuttleHotkeys::stage;
    VTLog::write(fmt::format("shuttle: {} not available: {}", key.displayString(), *unseen));
    const std::string in = fileManager().inSentence();
    showNotice(staging ? "tray.and.arrow.down" : "arrow.down.doc", false,
               "Not available in a Wayland session",
               staging ? "Veltrip can\u2019t read the selection in " + in +
                             " there. Use Add to Shelf in the Veltrip menu, or sign in to an X11 session."
                       : "Veltrip can\u2019t tell which folder is open in " + in +
                             " there. Use Move Shelf Here in the Veltrip menu of that folder, or sign in "
                             "to an X11 session.");
    return true;
}

// Asked anew for each notice instead of being stored, so the text uses the name the owner gives at
// that moment.
FileManagerName KeyboardShuttle::fileManager() const {
    return app_.services().fileManagerOwner->name();
}

void KeyboardShuttle::showNotice(const std::string& symbol, bool warning, const std::string& title,
                                 const std::string& detail) {
    // `warning` changes the tint alone, and nullopt leaves the notice without an action button.
    app_.jobSteps().resultHUDWindowController().showNotice(
        symbol, warning ? HUDTint::systemYellow : HUDTint::secondaryLabel, title, detail, std::nullopt);
}

} // namespace veltrip
