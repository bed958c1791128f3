/*
 * Decides where the panel goes and when it is on screen, from the file manager's windows, the
 * model's layout values and the position preference. An explicit show runs from showShelf to
 * attachToFinder, which picks a reference frame, lets finderAttachedFrame compute the layout and
 * has applyFrame clamp and set it. Model changes take the shorter way through refitInPlace, posted
 * to a later main-queue turn. Two shared flags guard these paths: shelfCloseInProgress_ stops
 * placement from a close until the next showShelf, and isApplyingFrame_ keeps the controller's own
 * moves from being saved as a floating position. Transfers read the focused window's folder again
 * at the press before handing paths to a callback.
 */
#include "Veltrip/Shelf/ShelfWindowController.h"

#include "Veltrip/Shelf/QtShelfPanel.h"

#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/StoredLists/ShelfSets.h"

#include <fmt/format.h>

namespace veltrip {

namespace {

using ShelfAttachmentPolicy::AutoHideReason;
using Position = ShelfDockGeometry::Position;

// Width must truly overlap, but touching top or bottom edges is enough. With a screen spanning x 0
// to 1440, a frame starting at x 1440 gives width 0 and fails, while one whose minY equals the
// screen's maxY gives height 0 and passes.
bool intersectsWithPositiveWidth(const Rect& a, const Rect& b) {
    const double width = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double height = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    return width > 0 && height >= 0;
}

// Half-open on both axes, so a point on the edge between two adjoining screens belongs to one of
// them: x 1920 is outside a screen spanning 0 to 1920 and inside the one that starts at 1920.
bool contains(const Rect& r, Point p) {
    return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

// Rounds to whole units for the log only; the comparisons elsewhere use the full values. A rect at
// 10.4, 20.6 sized 300 by 200 prints as "10,21 300x200".
std::string format(const Rect& r) {
    return fmt::format("{:.0f},{:.0f} {:.0f}x{:.0f}", r.x, r.y, r.width, r.height);
}

const char* text(bool value) {
    return value ? "true" : "false";
}

} // namespace

// Wires the model and locator without making the panel. Callbacks kept in the controller's own
// members capture this directly, while work posted to the main queue goes through lifetime_,
// because it can still be waiting when the controller is destroyed.
ShelfWindowController::ShelfWindowController(AppServices& services, PanelFactory makePanel)
    : services_(services),
      model_(Shelf::storeURL(),
             ShelfModel::Services{services.mainQueue, services.workspace, services.fileOps.copy}),
      finderWindowLocator_(*services.finderHost, *services.finderAutomation, services.mainQueue),
      finderAXObserver_(*services.finderHost), finderTrackingFallbackTimer_(services.scheduler),
      comeBackTimer_(services.scheduler), finderFollowTimer_(services.scheduler),
      makePanel_(std::move(makePanel)), lifetime_(std::make_shared<ShelfWindowController*>(this)) {
    services.fileManagerOwner->follow(
        &fileManagerFollower_, [this, owner = services.fileManagerOwner.get()](const FileManagerName& name) {
            // The kind is read inside the callback, so tellsItsFolders is evaluated afresh each
            // time a name arrives.
            model_.setFileManager(name, tellsItsFolders(owner->kind()));
        });
    finderWindowLocator_.finderFolderReader().onChange = [this] {
        const bool blocked =
            finderWindowLocator_.finderFolderReader().access() == FinderFrontFolderReader::Access::refused;
        // Set only on a real change, since finderFolderBlocked is one of the properties for which
        // the observer below queues work.
        if (model_.finderFolderBlocked() != blocked)
            model_.setFinderFolderBlocked(blocked);
        // Runs even when the blocked state is unchanged: the reader may have a new folder for the
        // destination line.
        trackFinderWindow(false);
    };

    model_.folderOfWindow = [this](FinderHost::WindowID window) {
        return finderWindowLocator_.accessibilityFolderPath(window);
    };
    model_.onMoveHere = [this] { performShelfHere(FileOpKind::move); };
    model_.onCopyHere = [this] { performShelfHere(FileOpKind::copy); };
    model_.onSelectPosition = [this](Position position) {
        // Stored first, because applyPositionPreference takes no argument and reads the choice
        // back through positionPreference.
        Preferences::setShelfPosition(position);
        applyPositionPreference();
    };
    model_.onRequestHide = [this] { hideShelfByUser(); };
    model_.onImageTools = [this](const std::vector<std::string>& paths) {
        // Tested at the press rather than here, so the app may set the callback after
        // construction.
        if (onImageTools)
            onImageTools(paths);
    };
    model_.onNewFolder = [this](const std::string& name) { performGatherIntoNewFolder(name); };

    // The starting state lets the observer tell the line appearing or vanishing from a mere change
    // in what it says.
    destinationLineShown_ = model_.showsDestinationLine();
    // The model tells before it assigns: act on a later turn, once the new value is in place.
    modelObserver_ = model_.observe([this](ShelfModel::Property property) {
        using P = ShelfModel::Property;
        switch (property) {
        case P::items:
            services_.mainQueue.async([weak = std::weak_ptr(lifetime_)] {
                auto self = weak.lock();
                if (!self || !(*self)->shownAndOpen())
                    return;
                // A drop from another program leaves that program in front, and the re-check then
                // keeps the frame as it was: the card fits its new content first, beside the window
                // it was placed against, and only the docking waits for the file manager.
                (*self)->refitInPlace();
                (*self)->trackFinderWindow(false);
            });
            break;
        case P::isCollapsed:
        case P::expandedContentHeight:
        case P::emptyUntucked:
            // No visibility check is needed here, as relayoutInPlace makes it when the posted work
            // runs.
            services_.mainQueue.async([weak = std::weak_ptr(lifetime_)] {
                if (auto self = weak.lock())
                    (*self)->relayoutInPlace();
            });
            break;
        case P::activeDestination:
        case P::finderFolderBlocked:
        case P::accessibilityNeeded:
        case P::windowsUnseen:
        case P::folderlessView:
            // These properties can change whether the destination line shows, and only that
            // affects the layout. Going from one folder to another while the line stays shown
            // leaves both values true and returns before any relayout.
            services_.mainQueue.async([weak = std::weak_ptr(lifetime_)] {
                auto self = weak.lock();
                if (!self)
                    return;
                ShelfWindowController& controller = **self;
                const bool shown = controller.model_.showsDestinationLine();
                if (shown == controller.destinationLineShown_)
                    return;
                // Recorded even when the panel is hidden and relayoutInPlace does nothing; the
                // next show lays out from the model's current value.
                controller.destinationLineShown_ = shown;
                controller.relayoutInPlace();
            });
            break;
        default:
            break;
        }
    });
}

ShelfWindowController::~ShelfWindowController() {
    // Released first, so posted and delayed work finds its weak pointer expired, whatever the
    // steps below still set off.
    lifetime_.reset();
    // The host is reached through services_ and not owned here, so its callback, which captures
    // this, has to be cleared by hand.
    services_.finderHost->onApplicationActivated(nullptr);
    model_.stopObserving(modelObserver_);
    stopFinderTracking();
    finderWindowLocator_.finderFolderReader().onChange = nullptr;
}

// Does its work once; later calls return at the first test.
void ShelfWindowController::installPanel() {
    if (panel_)
        return;
    // panel_ has to be assigned before the steps below: setMovable and attachToFinder go through
    // panel(), which calls installPanel again and relies on the early return.
    panel_ = makePanel_ ? makePanel_(model_)
                        : std::make_unique<QtShelfPanel>(
                              model_, ShelfView::Services{services_.mainQueue,
                                                          services_.scheduler,
                                                          services_.alerts,
                                                          services_.workspace,
                                                          [this](SetupHealthSettingsPane pane) {
                                                              if (onOpenSettings)
                                                                  onOpenSettings(pane);
                                                          },
                                                          {}});
    panel_->onMoved = [this] { windowDidMove(); };
    panel_->onWillClose = [this] { shelfWillClose(); };
    shelfPosition_ = positionPreference();
    setMovable();

    // Gives the panel a place ahead of the first show without forcing it forward. A docked Shelf
    // that finds no usable window is ordered out; a floating one is placed in either case.
    attachToFinder(std::nullopt, true, false);

    // Registered last, when the panel and its position are ready for an activation to act on.
    services_.finderHost->onApplicationActivated([this](const std::optional<std::string>& bundleIdentifier) {
        finderContextDidChange(bundleIdentifier);
    });
}

ShelfPanel& ShelfWindowController::panel() {
    installPanel();
    return *panel_;
}

// The weak pointer guards a pointer to the controller and does not keep the controller alive;
// expired means it is gone. The work receives the controller as its argument so that callers need
// not capture this.
void ShelfWindowController::later(std::chrono::milliseconds delay,
                                  std::function<void(ShelfWindowController&)> work) {
    services_.scheduler.after(delay, [weak = std::weak_ptr(lifetime_), work = std::move(work)] {
        if (auto self = weak.lock())
            work(**self);
    });
}

// Gives the position in effect, which can differ from the stored one. The preference is not
// overwritten, so a docked choice applies again at the next call that finds the windows visible.
ShelfDockGeometry::Position ShelfWindowController::positionPreference() {
    const auto unseen = services_.finderHost->whyFinderWindowsAreUnseen();
    if (!unseen)
        return Preferences::shelfPosition();
    // Logged, and told to the model, once in the controller's life, since this runs at each show
    // and each preference change.
    if (!loggedUnseenFinder_) {
        loggedUnseenFinder_ = true;
        VTLog::write("shelf: " + *unseen + "; the Shelf floats on its own");
        model_.setWindowsUnseen(true);
    }
    return Position::floating;
}

bool ShelfWindowController::windowsUnseen() const {
    return services_.finderHost->whyFinderWindowsAreUnseen().has_value();
}

// Follows the position in effect, so a docked preference still counts as floating where windows
// cannot be seen.
bool ShelfWindowController::isDocked() const {
    return shelfPosition_ != Position::floating;
}

// Tests panel_ itself instead of calling panel(), so that merely asking never creates the window.
bool ShelfWindowController::shownAndOpen() const {
    return panel_ && panel_->isVisible() && !shelfCloseInProgress_;
}

// Only a floating Shelf can be dragged; a docked one takes its place from the file manager's
// window. Call it after each change of shelfPosition_.
void ShelfWindowController::setMovable() {
    panel().setMovableByBackground(shelfPosition_ == Position::floating);
}

std::optional<ShelfHerePolicy::Destination>
ShelfWindowController::currentDestination(bool contextActive,
                                          const std::optional<std::string>& preferredPath) {
    // Set on every call and cleared when the context is inactive, so an old folderless view does
    // not linger in the model.
    model_.setFolderlessView(contextActive ? finderWindowLocator_.focusedFolderlessView() : std::nullopt);
    if (!contextActive)
        return std::nullopt;
    std::optional<ShelfHerePolicy::Destination> destination;
    // The focused window's own folder wins. The preferred path is used only when there is no such
    // window or its path yields no destination.
    if (const auto window = finderWindowLocator_.focusedFinderAXWindow())
        destination = FinderWindowLocator::destination(true, finderWindowLocator_.focusedFinderPath(*window));
    if (!destination)
        destination = FinderWindowLocator::destination(preferredPath.has_value(), preferredPath);
    return destination;
}

// Tries the frontmost window's current frame, then the frame last attached to, then the first
// screen. The panel's own frame comes last, so there is a usable rect even with no screens.
Rect ShelfWindowController::fallbackFrame() {
    if (const auto frame = finderWindowLocator_.frontmostFinderCGWindowFrame())
        return *frame;
    if (lastAttachedFinderFrame_)
        return *lastAttachedFinderFrame_;
    const auto screens = services_.finderHost->screens();
    if (!screens.empty())
        return screens.front().visibleFrame;
    return panel().frame();
}

// Fits a frame inside one screen's visible area; with no screens the frame comes back unchanged.
Rect ShelfWindowController::constrain(const Rect& frame) const {
    const auto screens = services_.finderHost->screens();
    if (screens.empty())
        return frame;
    // The first screen stands in when none overlaps the frame. Otherwise the first overlapping one
    // in the host's order is taken, not the one with the largest overlap.
    const FinderHost::Screen* screen = &screens.front();
    for (const auto& candidate : screens) {
        if (intersectsWithPositiveWidth(candidate.visibleFrame, frame)) {
            screen = &candidate;
            break;
        }
    }
    const Rect& v = screen->visibleFrame;
    Rect result;
    // Size is cut before position, because the right and top limits use the reduced size. On a
    // screen from x 0 to 1440, a 300 wide frame at x 1300 moves to 1140, and a 2000 wide frame
    // becomes 1440 wide at x 0.
    result.width = std::min(frame.width, v.width);
    result.height = std::min(frame.height, v.height);
    result.x = std::min(std::max(frame.x, v.minX()), v.maxX() - result.width);
    result.y = std::min(std::max(frame.y, v.minY()), v.maxY() - result.height);
    return result;
}

void ShelfWindowController::applyFrame(const Rect& target) {
    if (shelfCloseInProgress_)
        return;
    const Rect constrained = constrain(target);
    // Compares the clamped frame, not the requested one, so a target reaching off screen that
    // clamps to the present place causes no move.
    if (panel().frame().nearlyEquals(constrained))
        return;
    // A move reported while setFrame runs reaches windowDidMove, which would otherwise store this
    // placement as a floating position.
    isApplyingFrame_ = true;
    panel().setFrame(constrained);
    isApplyingFrame_ = false;
}

// Stores only the first placement, so later attaches never overwrite a corner saved from a drag.
void ShelfWindowController::saveFloatingTopLeftIfMissing(const Rect& target) {
    if (Preferences::shelfFloatingTopLeft())
        return;
    const Rect constrained = constrain(target);
    // Y grows upward, so the top edge is maxY: a frame at y 500 with height 200 is stored with y
    // 700.
    Preferences::setShelfFloatingTopLeft({constrained.minX(), constrained.maxY()});
}

// Chooses the screen to lay out on, asks ShelfDockGeometry for the frame, and also tells the model
// the resulting dock edge. The frame is not yet clamped; applyFrame does that.
Rect ShelfWindowController::finderAttachedFrame(const Rect& finderFrame) {
    const auto screens = services_.finderHost->screens();
    const auto savedTopLeft = Preferences::shelfFloatingTopLeft();
    Rect reference = finderFrame;
    // A floating Shelf belongs to the screen holding its saved corner, even when the file
    // manager's window is on another. If no screen holds the corner, the window's frame stays the
    // reference.
    if (shelfPosition_ == Position::floating && savedTopLeft) {
        for (const auto& screen : screens) {
            // One unit below the corner is tested because contains leaves out maxY. A Shelf flush
            // with the top of a screen spanning y 0 to 900 is saved at 900, and 899 falls inside.
            if (contains(screen.visibleFrame, {savedTopLeft->x, savedTopLeft->y - 1})) {
                reference = screen.visibleFrame;
                break;
            }
        }
    }
    // With no screens the window's own frame serves as the visible area; with screens but no
    // overlap, the first one does.
    Rect visible = finderFrame;
    if (!screens.empty()) {
        visible = screens.front().visibleFrame;
        for (const auto& screen : screens) {
            if (intersectsWithPositiveWidth(screen.visibleFrame, reference)) {
                visible = screen.visibleFrame;
                break;
            }
        }
    }
    const auto layout = ShelfDockGeometry::shelfLayout(
        shelfPosition_, static_cast<long long>(model_.items().size()), model_.emptyUntucked(),
        model_.isCollapsed(), model_.expandedContentHeight(), model_.showsDestinationLine(), finderFrame,
        visible, savedTopLeft);
    // The model learns the edge on every layout, including the motion ticks that skip
    // attachToFinder.
    model_.syncDockEdge(layout.edge);
    return layout.frame;
}

void ShelfWindowController::logAttachIfChanged(const std::optional<Rect>& finderFrame,
                                               const Rect& shelfFrame) {
    // Two missing frames count as unchanged, while one appearing or vanishing counts as a change.
    // stopFinderTracking clears the remembered frames, so the first attach after a restart is
    // logged again.
    const bool finderUnchanged =
        (!finderFrame && !lastLoggedFinderFrame_) ||
        (finderFrame && lastLoggedFinderFrame_ && finderFrame->nearlyEquals(*lastLoggedFinderFrame_));
    if (finderUnchanged && lastLoggedShelfFrame_ && lastLoggedShelfFrame_->nearlyEquals(shelfFrame))
        return;
    lastLoggedFinderFrame_ = finderFrame;
    lastLoggedShelfFrame_ = shelfFrame;
    if (!finderFrame)
        VTLog::write("shelf attach: no Finder window frame available; used top-screen fallback " +
                     format(shelfFrame));
    else
        VTLog::write(fmt::format("shelf attach: Finder frame={} shelf frame={} src={}", format(*finderFrame),
                                 format(shelfFrame), finderWindowLocator_.lastFrameSource()));
}

// hideOnFailure orders a docked panel out when there is no window or the context is inactive;
// forceShow marks an explicit show, which accepts a fallback frame. A floating Shelf always
// returns attached, because it can be placed without a window.
ShelfWindowController::FinderAttachResult
ShelfWindowController::attachToFinder(const std::optional<std::string>& preferredDestinationPath,
                                      bool hideOnFailure, bool forceShow) {
    // A preferred path counts as an active context by itself, without asking the locator.
    const bool contextActive = preferredDestinationPath.has_value() ||
                               finderWindowLocator_.isFinderContextActive(panel().isVisible());
    // Must come before followFullScreenSpace, which reads whether the locator's last frame was
    // full screen.
    const auto finderFrame = finderWindowLocator_.focusedFinderWindowFrame();
    followFullScreenSpace();

    const std::string reason = fmt::format(
        "shelf attach: reason forceShow={} ctxActive={} finderFrame={} fallback={}", text(forceShow),
        text(contextActive), text(finderFrame.has_value()), text(showingFallbackFrame_));
    // Repeated re-checks with the same four values stay silent; an explicit show is always logged.
    // The fallback value is the one from before this attach.
    if (forceShow || lastLoggedAttachReason_ != reason) {
        lastLoggedAttachReason_ = reason;
        VTLog::write(reason);
    }

    if (shelfPosition_ == Position::floating) {
        // Cleared on each pass, so a Shelf switched from docked to floating lets go of its window.
        panel().setFollowedWindow(std::nullopt);
        // Where no window can be seen, no folder can be kept current either: the footer says why.
        model_.updateDestination(
            windowsUnseen() ? std::nullopt : currentDestination(contextActive, preferredDestinationPath));
        Rect reference;
        if (finderFrame) {
            lastAttachedFinderFrame_ = finderFrame;
            showingFallbackFrame_ = false;
            reference = *finderFrame;
        } else {
            showingFallbackFrame_ = true;
            reference = fallbackFrame();
        }
        consecutiveAttachFailures_ = 0;
        const Rect target = finderAttachedFrame(reference);
        applyFrame(target);
        saveFloatingTopLeftIfMissing(target);
        // Only an explicit show raises a floating Shelf; periodic re-checks leave its stacking
        // order alone.
        if (forceShow && panel().isVisible())
            panel().orderFrontRegardless();
        logAttachIfChanged(finderFrame, panel().frame());
        return FinderAttachResult::attached;
    }

    if (forceShow && !finderFrame) {
        const Rect reference = fallbackFrame();
        model_.updateDestination(currentDestination(contextActive, preferredDestinationPath));
        // The fallback is remembered as if it were a window's frame, so refitInPlace has something
        // to lay out against. showingFallbackFrame_ then keeps trackFinderWindow from counting the
        // missing window as a failure.
        lastAttachedFinderFrame_ = reference;
        showingFallbackFrame_ = true;
        consecutiveAttachFailures_ = 0;
        applyFrame(finderAttachedFrame(reference));
        if (panel().isVisible())
            panel().orderFrontRegardless();
        VTLog::write("shelf attach: explicit show with fallback frame");
        return FinderAttachResult::attached;
    }

    if (!finderFrame || !contextActive) {
        // A missing window takes precedence over an inactive context, and callers depend on the
        // difference: only a missing window counts towards hiding.
        const FinderAttachResult result =
            !finderFrame ? FinderAttachResult::noFinderWindow : FinderAttachResult::contextInactive;
        const std::string line =
            !finderFrame ? "shelf attach: no visible Finder window" : "shelf attach: Finder is not frontmost";
        if (hideOnFailure) {
            VTLog::write(line + "; hiding Shelf");
            model_.updateDestination(std::nullopt);
            panel().orderOut();
        } else if (!finderFrame) {
            finderWindowLocator_.sayUntilAWindowIsSeen(line);
        } else {
            VTLog::write(line);
        }
        return result;
    }

    // From here the Shelf is docked, with a frame and an active context, so the window replaces
    // any fallback.
    showingFallbackFrame_ = false;
    model_.updateDestination(currentDestination(contextActive, preferredDestinationPath));
    panel().setFollowedWindow(finderWindowLocator_.focusedFinderAXWindow());
    lastAttachedFinderFrame_ = finderFrame;
    applyFrame(finderAttachedFrame(*finderFrame));
    if (panel().isVisible())
        panel().orderFrontRegardless();
    // Logs where the panel ended up after clamping, not where it was asked to go.
    logAttachIfChanged(finderFrame, panel().frame());
    return FinderAttachResult::attached;
}

// Changes only the frame: it does not raise the panel, refresh the destination or require an
// active context.
bool ShelfWindowController::refitInPlace() {
    auto frame = finderWindowLocator_.focusedFinderWindowFrame();
    if (!frame)
        frame = lastAttachedFinderFrame_;
    if (!frame)
        return false;
    const Rect target = finderAttachedFrame(*frame);
    applyFrame(target);
    if (shelfPosition_ == Position::floating)
        saveFloatingTopLeftIfMissing(target);
    return true;
}

void ShelfWindowController::relayoutInPlace() {
    if (!shownAndOpen())
        return;
    // A full re-check is needed only when no frame is known, current or remembered.
    if (!refitInPlace())
        trackFinderWindow(false);
}

void ShelfWindowController::applyPositionPreference() {
    const Position position = positionPreference();
    // Compares positions in effect: picking a docked side while windows are unseen still resolves
    // to floating and changes nothing.
    if (position == shelfPosition_)
        return;
    // Assigned before the relayout, since both setMovable and finderAttachedFrame read it.
    shelfPosition_ = position;
    model_.setShelfPosition(position);
    setMovable();
    VTLog::write(fmt::format("shelf: position preference -> {}", toString(position)));
    if (shownAndOpen())
        relayoutInPlace();
}

void ShelfWindowController::showShelf(const std::optional<std::string>& preferredDestinationPath,
                                      bool announce) {
    comeBackTimer_.stop();
    // Cleared before attaching, because applyFrame ignores every frame while it is set.
    shelfCloseInProgress_ = false;
    shelfPosition_ = positionPreference();
    model_.setShelfPosition(shelfPosition_);
    setMovable();
    // Refreshed before attaching, so the layout uses the model's items as they stand now.
    model_.refreshMissingItems();
    model_.refreshSavedSets();
    if (ShelfAttachmentPolicy::canAttach(panel().isVisible(), shelfCloseInProgress_, true)) {
        if (attachToFinder(preferredDestinationPath, true, true) == FinderAttachResult::attached &&
            !windowsUnseen())
            ensureFinderTrackingRunning();
    }
    // Also covers an attach that ordered the panel out because a window was found but its context
    // was inactive: an explicit show still brings the Shelf up.
    panel().orderFrontRegardless();
    panel().checkSpaceLater();
    if (announce)
        flashShelfAttention();
    // Nothing to follow where the windows cannot be seen: the Shelf stays where it was put.
    if (windowsUnseen())
        return;
    // Looks again on a later turn, after the panel was ordered front; a Shelf closed in between is
    // skipped.
    services_.mainQueue.async([weak = std::weak_ptr(lifetime_)] {
        if (auto self = weak.lock(); self && (*self)->shownAndOpen())
            (*self)->trackFinderWindow(false);
    });
}

void ShelfWindowController::flashShelfAttention() {
    if (panel().isVisible())
        panel().flashAttention();
}

void ShelfWindowController::performShelfHere(FileOpKind kind) {
    performHere([this, kind](const std::string& destination, const std::vector<std::string>& paths) {
        if (onShelfHere)
            onShelfHere(kind, destination, paths);
    });
}

void ShelfWindowController::performGatherIntoNewFolder(const std::string& name) {
    performHere([this, name](const std::string& destination, const std::vector<std::string>& paths) {
        if (onGatherIntoNewFolder)
            onGatherIntoNewFolder(destination, name, paths);
    });
}

// Shared by move, copy and new folder. The folder is resolved at the press instead of taken from
// the footer, which may be older, and transfer runs only with a destination and at least one path.
template <class Transfer> void ShelfWindowController::performHere(const Transfer& transfer) {
    if (shelfCloseInProgress_)
        return;
    if (panel().isVisible() && finderWindowLocator_.isFinderContextActive(panel().isVisible())) {
        if (const auto window = finderWindowLocator_.focusedFinderAXWindow()) {
            // Read before focusedFinderPath is asked, so that the path can come from this reading.
            if (const auto title = services_.finderHost->title(*window))
                finderWindowLocator_.finderFolderReader().readNow(*title);
            if (const auto destination =
                    FinderWindowLocator::destination(true, finderWindowLocator_.focusedFinderPath(*window))) {
                // The model gets the destination first because prepareTransferHere takes none as
                // an argument.
                model_.updateDestination(destination);
                const auto plan = model_.prepareTransferHere();
                if (!plan.paths.empty())
                    transfer(destination->path, plan.paths);
                // Returns even with an empty plan, keeping the destination just found.
                return;
            }
        }
    }
    // Reached when the panel is hidden, the context inactive, or no window or folder could be
    // found; the footer then stops naming a folder.
    model_.updateDestination(std::nullopt);
}

// Looks the id up in freshly loaded sets; an unknown id leaves the workspace as it is.
void ShelfWindowController::reopenSavedSet(const std::string& id) {
    const auto sets = ShelfSets::load();
    if (const auto set = ShelfSets::set(id, sets)) {
        model_.reopenWorkspace(*set);
        return;
    }
    VTLog::write("shelf set: reopen id=" + id + " not found");
}

// Stores a drag's result. Docked placement, the controller's own setFrame and moves during a close
// are left out.
void ShelfWindowController::windowDidMove() {
    if (shelfPosition_ != Position::floating || isApplyingFrame_ || shelfCloseInProgress_)
        return;
    // Only the stored corner is clamped; the panel stays where it was dropped. Dropped at x -40 on
    // a screen starting at 0, it is saved with x 0.
    const Rect constrained = constrain(panel().frame());
    Preferences::setShelfFloatingTopLeft({constrained.minX(), constrained.maxY()});
}

// Ends following without ordering the panel out, so it also serves a window that is already
// closing by itself.
void ShelfWindowController::beginShelfClose() {
    comeBackTimer_.stop();
    // Stays set until the next showShelf, so re-checks already scheduled find shownAndOpen false
    // and do nothing.
    shelfCloseInProgress_ = true;
    showingFallbackFrame_ = false;
    stopFollowingMotionTimer();
    stopFinderTracking();
    model_.updateDestination(std::nullopt);
}

void ShelfWindowController::shelfWillClose() {
    beginShelfClose();
}

void ShelfWindowController::hideShelfByUser() {
    VTLog::write("shelf: user hid the Shelf");
    closeShelf();
}

void ShelfWindowController::closeShelf() {
    beginShelfClose();
    panel().orderOut();
}

// Unlike closeShelf this leaves shelfCloseInProgress_ false, which the come-back watch needs in
// order to show the panel again.
void ShelfWindowController::hideUntilFinderIsBack(AutoHideReason reason) {
    // Read before orderOut, since afterwards the panel would count as hidden.
    const bool wasOnScreen = panel().isVisible();
    // A missing window is passed on as finderPutAway when the locator reports one put away, so
    // finderWindowGone reaches the policy only when it reports none.
    const bool promise =
        reason == AutoHideReason::finderWindowGone ? finderWindowLocator_.finderHasAWindowPutAway() : true;
    showingFallbackFrame_ = false;
    model_.updateDestination(std::nullopt);
    panel().orderOut();
    stopFinderTracking();
    if (ShelfAttachmentPolicy::comesBackWithFinder(promise ? AutoHideReason::finderPutAway : reason,
                                                   wasOnScreen,
                                                   static_cast<long long>(model_.items().size())))
        startComeBackWatch();
}

void ShelfWindowController::applicationWasHidden(const std::optional<std::string>& bundleIdentifier) {
    // An empty identifier never equals the constant, so an unnamed application is ignored.
    if (bundleIdentifier != FinderHost::finderBundleIdentifier || !shownAndOpen())
        return;
    if (isDocked()) {
        VTLog::write("shelf attach: Finder hidden; hiding Shelf");
        hideUntilFinderIsBack(AutoHideReason::finderPutAway);
    } else {
        // A floating Shelf stays on screen and loses only its destination.
        model_.updateDestination(std::nullopt);
    }
}

} // namespace veltrip
