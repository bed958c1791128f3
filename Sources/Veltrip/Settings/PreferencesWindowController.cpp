/*
 * Builds the fixed-width Settings window in code and keeps its controls in step with stored
 * preferences and with answers from the handlers. The constructor creates the controls, loads
 * their state, then subscribes to shuttle changes. A load writes into the controls with their
 * signals blocked, while a user's change runs an action that stores or applies the choice and
 * informs the handlers. Texts that name the file manager are set apart from the layout, because
 * the name and the floating state can change later. Height is measured again when the note under
 * the shuttle switch appears, changes or goes.
 */
#include "Veltrip/Settings/PreferencesWindowController.h"

#include "Veltrip/ControlChanges.h"
#include "Veltrip/Fonts.h"
#include "Veltrip/PanelWindow.h"
#include "Veltrip/QtText.h"

#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Destinations/OpenAppLauncher.h"
#include "VeltripCore/SetupHealth/SetupHealthPolicy.h"
#include "VeltripCore/Shelf/ShelfPositionTitles.h"
#include "VeltripCore/Shuttle/ShuttleHotkeys.h"
#include "VeltripCore/Support/SupportCopiedBox.h"
#include "VeltripDesktop/ControlTitle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace veltrip {

namespace {

// The content sits 24 from the left; 420 - 24 - 372 leaves 24 on the right as well, so a change to
// one width needs the others adjusted to stay symmetrical.
constexpr int windowWidth = 420;
constexpr int stackWidth = 372;
constexpr int stackLeading = 24;
constexpr int stackTop = 22;
// The space above and below the content together.
constexpr int verticalMargins = 44;
// Indent and note width add up to 372, the width of the content column, so the note ends at the
// column's right edge.
constexpr int noteIndent = 20;
constexpr int noteWidth = 352;

QLabel* sectionLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    // Plain text keeps Qt from guessing that a title containing tags is rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Small secondary text wrapped to the content's width, at most two lines.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    // The small font has to be set before the height limit below, which is worked out from the
    // label's font metrics.
    label->setFont(Fonts::small(label->font()));
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setWordWrap(true);
    label->setFixedWidth(stackWidth);
    // With a line spacing of 15, for example, the limit is 15 * 2 + 2 = 32; text that wraps to a
    // third line is cut off.
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2 + 2);
    return label;
}

} // namespace

// The alert presenter is held by reference and must outlive the controller. The providers in the
// handlers are called during construction, so each std::function that loading uses must hold a
// callable; the defaults in Handlers do.
PreferencesWindowController::PreferencesWindowController(Handlers handlers, AlertPresenter& alerts,
                                                         std::string systemName)
    : handlers_(std::move(handlers)), alerts_(alerts), systemName_(std::move(systemName)) {
    window_ = new PanelWindow;
    window_->setWindowTitle(QStringLiteral("Settings"));
    window_->setJoinsAllSpaces(true);
    // Controls come first: loading dereferences them, and the shuttle callback registered
    // afterwards may touch them at any later time.
    buildContent();
    loadPrefs();
    // The desktop answers about its shortcuts whenever it likes, also while the window shows.
    handlers_.observeShuttle([controller = QPointer<PreferencesWindowController>(this)] {
        if (controller)
            controller->refreshShuttleClashNote();
    });
}

// The window has no Qt parent, so it is deleted here, and its child controls go with it. The
// QPointer reads null if the window was already destroyed, and deleting null does nothing.
PreferencesWindowController::~PreferencesWindowController() {
    delete window_.data();
}

// Pass a null action when the slot needs to know which box changed; the caller then connects the
// box itself, as the two open-in tools do.
QCheckBox* PreferencesWindowController::makeCheckbox(const std::string& title, const QString& toolTip,
                                                     void (PreferencesWindowController::*action)()) {
    auto* box = new QCheckBox(ControlTitle::literal(title), window_);
    box->setToolTip(toolTip);
    // The new state, whoever set it: a click, the keyboard or a screen reader's toggle.
    if (action != nullptr)
        connect(box, &QCheckBox::toggled, this, action);
    return box;
}

QPushButton* PreferencesWindowController::makeButton(const QString& title, const QString& toolTip,
                                                     void (PreferencesWindowController::*action)()) {
    auto* button = new QPushButton(title, window_);
    // In a dialog, push buttons are auto-default and can be pressed by Enter when the user meant
    // another control; this turns that off.
    button->setAutoDefault(false);
    button->setToolTip(toolTip);
    connect(button, &QPushButton::clicked, this, action);
    return button;
}

// Creates the controls, stacks them in one column, fills in the file manager texts and then sizes
// and centres the window. The order matters, since the height depends on the wrapped texts.
void PreferencesWindowController::buildContent() {
    shelfPositionPopup_ = new QComboBox(window_);
    // Titled with the other texts that name the file manager.
    for (std::size_t index = 0; index < ShelfDockGeometry::allPositions.size(); ++index)
        shelfPositionPopup_->addItem(QString());
    ControlChanges::onChoice(shelfPositionPopup_, this, [this] { shelfPositionChanged(); });

    launchAtLoginCheckbox_ = makeCheckbox("Launch Veltrip at login", QString(),
                                          &PreferencesWindowController::launchAtLoginToggled);
    menuBarCheckbox_ = makeCheckbox("Show Veltrip in the system tray",
                                    "Keep a Veltrip icon in the system tray for quick access to the Shelf, "
                                    "Destinations, and this window.",
                                    &PreferencesWindowController::menuBarToggled);
    // The shortcuts share their modifiers: the title names them once, the tip each in full.
    shuttleCheckbox_ =
        makeCheckbox("Enable keyboard shuttle (" + ShuttleHotkeys::shelf.displayString() + " / " +
                         ShuttleHotkeys::stage.letter + " / " + ShuttleHotkeys::drop.letter + ")",
                     QString(), &PreferencesWindowController::shuttleToggled);
    // No action is given because both tools share one handler that takes the box as its argument;
    // the loop below makes those connections.
    openTerminalCheckbox_ = makeCheckbox("Terminal", QString(), nullptr);
    openEditorCheckbox_ = makeCheckbox("Editor (" + OpenAppLauncher::editorNames() + ")", QString(), nullptr);
    // The box is captured by value, so each connection keeps its own pointer after the loop
    // variable is gone.
    for (QCheckBox* box : {openTerminalCheckbox_, openEditorCheckbox_})
        connect(box, &QCheckBox::toggled, this, [this, box] { openAppToggled(box); });

    shuttleClashNote_ = new QLabel(window_);
    shuttleClashNote_->setTextFormat(Qt::PlainText);
    shuttleClashNote_->setFont(Fonts::small(shuttleClashNote_->font()));
    shuttleClashNote_->setForegroundRole(QPalette::PlaceholderText);
    shuttleClashNote_->setTextInteractionFlags(Qt::NoTextInteraction);
    shuttleClashNote_->setWordWrap(true);
    // Indented under the switch's title: the margin is the indent, the rest the note's width.
    shuttleClashNote_->setContentsMargins(noteIndent, 0, 0, 0);
    shuttleClashNote_->setFixedWidth(noteIndent + noteWidth);
    // Starts hidden to match the initial gaps of 20 and 0 below; refreshing returns early when the
    // note is hidden and there is nothing to say, so it would not correct a mismatch.
    shuttleClashNote_->hide();

    reportBugButton_ =
        makeButton(QStringLiteral("Report a Bug…"),
                   "Copy a ready bug report with your Veltrip version, " + qtText(systemName_) +
                       " version and setup status, then show where to send it.",
                   &PreferencesWindowController::reportBugClicked);
    contactSupportButton_ = makeButton(QStringLiteral("Contact Support…"),
                                       "Copy a ready message to " + qtText(SupportCopiedBox::email) +
                                           " with your Veltrip version, then show where to send it.",
                                       &PreferencesWindowController::contactSupportClicked);
    setupHealthButton_ = makeButton(
        QStringLiteral("Setup Health…"),
        QStringLiteral("Check the file manager menus, window following, folder access and autostart entry "
                       "Veltrip needs to work."),
        &PreferencesWindowController::setupHealthClicked);
    closeButton_ = makeButton(QStringLiteral("Close"), QStringLiteral("Close this window."),
                              &PreferencesWindowController::closePanel);

    auto* supportRow = new QHBoxLayout;
    supportRow->setSpacing(8);
    supportRow->addWidget(reportBugButton_, 0, Qt::AlignVCenter);
    supportRow->addWidget(contactSupportButton_, 0, Qt::AlignVCenter);
    // The stretch takes up the spare width and keeps both support buttons at the left.
    supportRow->addStretch(1);
    auto* closingRow = new QHBoxLayout;
    closingRow->addWidget(setupHealthButton_, 0, Qt::AlignVCenter);
    // The stretch between the two pushes Setup Health to the left edge and Close to the right.
    closingRow->addStretch(1);
    closingRow->addWidget(closeButton_, 0, Qt::AlignVCenter);

    // Every gap is its own spacer after the view above it, so the one under the shuttle switch can
    // change with the clash note.
    auto* content = new QWidget(window_);
    content->setFixedWidth(stackWidth);
    contentStack_ = new QVBoxLayout(content);
    contentStack_->setContentsMargins(0, 0, 0, 0);
    // Automatic spacing is off so that the gaps are exactly those added by hand; otherwise the
    // style's spacing would be added to each.
    contentStack_->setSpacing(0);
    const auto add = [this](QWidget* view, int spaceAfter) {
        contentStack_->addWidget(view, 0, Qt::AlignLeft);
        if (spaceAfter > 0)
            contentStack_->addSpacing(spaceAfter);
    };
    // Returns the spacer so that its height can be changed later. The layout owns it, so the
    // pointer stays valid while the layout does.
    const auto addSpacer = [this](int height) {
        auto* spacer = new QSpacerItem(0, height, QSizePolicy::Minimum, QSizePolicy::Fixed);
        contentStack_->addSpacerItem(spacer);
        return spacer;
    };
    add(sectionLabel(QStringLiteral("Shelf position"), content), 6);
    add(shelfPositionPopup_, 20);
    add(sectionLabel(QStringLiteral("General"), content), 6);
    add(launchAtLoginCheckbox_, 8);
    add(menuBarCheckbox_, 8);
    add(shuttleCheckbox_, 0);
    spaceAfterShuttle_ = addSpacer(20);
    add(shuttleClashNote_, 0);
    spaceAfterNote_ = addSpacer(0);
    add(sectionLabel(QStringLiteral("Open folders in"), content), 2);
    // Empty for now; the text arrives with the file manager's name, before the window's height is
    // measured.
    openInCaption_ = caption(QString(), content);
    add(openInCaption_, 6);
    add(openTerminalCheckbox_, 8);
    add(openEditorCheckbox_, 20);
    add(sectionLabel(QStringLiteral("Support"), content), 6);
    contentStack_->addLayout(supportRow);
    contentStack_->addSpacing(20);
    contentStack_->addLayout(closingRow);

    auto* outer = new QVBoxLayout(window_);
    // The right margin comes to 420 - 24 - 372 = 24 and the bottom one to 44 - 22 = 22, matching
    // left and top.
    outer->setContentsMargins(stackLeading, stackTop, windowWidth - stackLeading - stackWidth,
                              verticalMargins - stackTop);
    outer->addWidget(content, 0, Qt::AlignLeft | Qt::AlignTop);

    // Must precede the measurement, because the caption's wrapped text adds to the content's
    // height.
    applyFileManagerTexts();
    window_->setFixedSize(windowWidth, stackHeight() + verticalMargins);
    // Centres the window in the area left free by panels. This follows the sizing because it reads
    // the window's rectangle; without a screen the position is left alone.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window_->move(screen->availableGeometry().center() - window_->rect().center());
}

// An unchanged name costs nothing. A new one also refreshes the shuttle note, whose desktop
// wording is built with the name.
void PreferencesWindowController::setFileManagerName(const FileManagerName& fileManager) {
    if (fileManager == fileManager_)
        return;
    fileManager_ = fileManager;
    applyFileManagerTexts();
    refreshShuttleClashNote();
}

// Safe to repeat, as it replaces texts without touching the selection. It reads the floating flag
// for the position menu's tool tip, so that flag must be current before the call.
void PreferencesWindowController::applyFileManagerTexts() {
    const std::string in = fileManager_.inSentence();
    const std::string before = fileManager_.beforeNoun();
    // Item numbers and positions in the geometry's list correspond one to one; loading and storing
    // the choice both rely on this.
    for (std::size_t index = 0; index < ShelfDockGeometry::allPositions.size(); ++index)
        shelfPositionPopup_->setItemText(
            static_cast<int>(index),
            qtText(ShelfPositionTitles::title(ShelfDockGeometry::allPositions[index], fileManager_)));
    // Never narrower than its longest title.
    shelfPositionPopup_->setFixedWidth(std::max(220, shelfPositionPopup_->sizeHint().width()));
    shelfPositionPopup_->setToolTip(qtText(
        shelfFloats_ ? "In this session the Shelf can\u2019t follow the windows of " + in +
                           ", so it floats in a window of its own that you drag anywhere. The side you "
                           "chose is kept for a session where it can."
                     : "Which side of the front " + before +
                           " window the Shelf docks on. The side you pick is the side it stays on. Left and "
                           "Right keep a fixed "
                           "width; Top and Bottom cap their width so wide " +
                           before + " windows don't stretch the rows; Separate Window frees the Shelf from " +
                           in + " - drag it anywhere and it stays put."));
    launchAtLoginCheckbox_->setToolTip(qtText("Start Veltrip automatically when you log in, so its " +
                                              before + " menu and Shelf are always ready."));
    shuttleCheckbox_->setToolTip(qtText(
        "Global hotkeys for a keyboard cut-and-paste: " + ShuttleHotkeys::shelf.displayString() +
        " shows or hides the Shelf; " + ShuttleHotkeys::stage.displayString() + " stages the selection in " +
        in + ", brings " + in + " forward, and shows the Shelf; then " +
        ShuttleHotkeys::drop.displayString() + " moves the Shelf into the front " + before +
        " window. Staging copies the selection in " + in + ", then gives the clipboard back what it held."));
    openTerminalCheckbox_->setToolTip(qtText("Show “Open in Terminal” in the " + before + " menu."));
    openEditorCheckbox_->setToolTip(qtText("Show “Open in Editor” in the " + before +
                                           " menu (first installed of " + OpenAppLauncher::editorNames() +
                                           ")."));
    openInCaption_->setText(qtText("Which apps appear under “Open in…” in the " + before +
                                   " menu. Greyed-out tools aren't installed."));
}

// Drops the layout's cached sizes first, since changing a spacer does not by itself make the
// layout measure again. Wrapped labels make height depend on width, so the height is asked for at
// 372; the plain size hint serves a layout without such labels.
int PreferencesWindowController::stackHeight() const {
    contentStack_->invalidate();
    return contentStack_->hasHeightForWidth() ? contentStack_->totalHeightForWidth(stackWidth)
                                              : contentStack_->totalSizeHint().height();
}

// Reloading before showing picks up settings, installed tools and login state that changed while
// the window was closed, and lets the note resize the window before it comes forward.
void PreferencesWindowController::showWindow() {
    loadPrefs();
    window_->orderFrontRegardless();
}

void PreferencesWindowController::loadPrefs() {
    // Showing what is stored is no change of a setting.
    const QSignalBlocker quietPosition(shelfPositionPopup_);
    // The blockers last until the method returns. Without them, setting a box would run its
    // action: showing an uninstalled tool as off would store "off" over the user's choice, and
    // correcting the login box would switch the login item.
    const QSignalBlocker quietShuttle(shuttleCheckbox_);
    const QSignalBlocker quietLogin(launchAtLoginCheckbox_);
    const QSignalBlocker quietMenuBar(menuBarCheckbox_);
    const QSignalBlocker quietTerminal(openTerminalCheckbox_);
    const QSignalBlocker quietEditor(openEditorCheckbox_);
    // Where the Shelf cannot follow the file manager's windows it floats, whatever is stored; the
    // stored side stays for a session where it can.
    shelfFloats_ = handlers_.shelfFloats();
    // Follows the update of the floating flag, which decides the position menu's tool tip.
    applyFileManagerTexts();
    const auto& positions = ShelfDockGeometry::allPositions;
    const auto shown = shelfFloats_ ? ShelfDockGeometry::Position::floating : Preferences::shelfPosition();
    // The distance from the start of the list is the item number: the third position in the list
    // gives 2 and selects the third item.
    shelfPositionPopup_->setCurrentIndex(
        static_cast<int>(std::find(positions.begin(), positions.end(), shown) - positions.begin()));
    // Disabled while floating, so the displayed position cannot be picked over the stored side.
    shelfPositionPopup_->setEnabled(!shelfFloats_);

    shuttleCheckbox_->setChecked(Preferences::keyboardShuttleEnabled());
    // Called by hand because the blocked signal does not reach the toggle action. It reads the
    // switch, so the switch has to be set first.
    refreshShuttleClashNote();

    // The box shows what the provider reports, not a stored preference. Any status other than
    // enabled, such as notRegistered, reads as off.
    launchAtLoginCheckbox_->setChecked(handlers_.launchAtLoginStateProvider() ==
                                       LaunchAtLoginStatus::enabled);

    menuBarCheckbox_->setChecked(Preferences::showInMenuBarEnabled());

    const std::pair<QCheckBox*, OpenAppKind> tools[] = {{openTerminalCheckbox_, OpenAppKind::terminal},
                                                        {openEditorCheckbox_, OpenAppKind::editor}};
    // A missing tool appears greyed out and unchecked, but its stored choice is not changed, so a
    // tool the user had switched on shows as checked again once it is installed.
    for (const auto& [box, kind] : tools) {
        const bool installed = handlers_.openAppInstalledProvider(kind);
        box->setEnabled(installed);
        box->setChecked(installed && Preferences::openAppUserEnabled(kind));
    }
}

// A combo box without a selection reports -1; that, or a number past the list, is stored as the
// right side. The preference is written before the handler runs, so the handler can read the new
// value.
void PreferencesWindowController::shelfPositionChanged() {
    const int index = shelfPositionPopup_->currentIndex();
    Preferences::setShelfPosition(index >= 0 &&
                                          index < static_cast<int>(ShelfDockGeometry::allPositions.size())
                                      ? ShelfDockGeometry::allPositions[static_cast<std::size_t>(index)]
                                      : ShelfDockGeometry::Position::right);
    handlers_.onShelfPositionChanged();
}

// Applies the switch through the handler, reports a refusal, then sets the box from the provider's
// answer and not from the click.
void PreferencesWindowController::launchAtLoginToggled() {
    const bool on = launchAtLoginCheckbox_->isChecked();
    const LaunchAtLoginToggleOutcome outcome = handlers_.setLaunchAtLogin(on);
    switch (outcome.kind) {
    // The entry exists but the desktop keeps it off, so the user gets directions in place of an
    // error.
    case LaunchAtLoginToggleOutcome::Kind::requiresApproval:
        presentLoginItemsApprovalNeeded();
        break;
    case LaunchAtLoginToggleOutcome::Kind::failed:
        // The title follows the attempted direction: a failed switch-on reads "Couldn’t enable
        // Launch at Login", a failed switch-off "Couldn’t disable Launch at Login".
        presentToggleError(std::string("Couldn’t ") + (on ? "enable" : "disable") + " Launch at Login",
                           outcome.message);
        break;
    case LaunchAtLoginToggleOutcome::Kind::ok:
        break;
    }
    // If switching on fails and the status is still notRegistered, the box goes back to off here.
    // With signals live, that correction would run this action again and try to switch the login
    // item off.
    const QSignalBlocker realState(launchAtLoginCheckbox_);
    launchAtLoginCheckbox_->setChecked(handlers_.launchAtLoginStateProvider() ==
                                       LaunchAtLoginStatus::enabled);
}

// Stores the choice before announcing it, so whoever reacts finds the preference already updated.
void PreferencesWindowController::menuBarToggled() {
    const bool on = menuBarCheckbox_->isChecked();
    Preferences::setShowInMenuBarEnabled(on);
    handlers_.onShowInMenuBarChanged(on);
}

void PreferencesWindowController::shuttleToggled() {
    const bool on = shuttleCheckbox_->isChecked();
    Preferences::setKeyboardShuttleEnabled(on);
    handlers_.onKeyboardShuttleChanged(on);
    // Comes last so that the note reflects the new switch state and what the providers answer
    // after the handler has reacted to it.
    refreshShuttleClashNote();
}

// Any box other than the editor's counts as the terminal, so a third tool would need its own case
// here.
void PreferencesWindowController::openAppToggled(QCheckBox* sender) {
    const OpenAppKind kind = sender == openEditorCheckbox_ ? OpenAppKind::editor : OpenAppKind::terminal;
    Preferences::setOpenAppUserEnabled(kind, sender->isChecked());
    handlers_.onOpenAppOverridesChanged();
}

void PreferencesWindowController::reportBugClicked() {
    handlers_.onReportBug(window_);
}

void PreferencesWindowController::contactSupportClicked() {
    handlers_.onContactSupport(window_);
}

void PreferencesWindowController::setupHealthClicked() {
    handlers_.onShowSetupHealth();
}

void PreferencesWindowController::closePanel() {
    window_->close();
}

// Picks one note by priority: the desktop's binding, or the session's lack of shortcuts when there
// is no binding; then a clash with a running application; then keys held elsewhere. A later source
// is asked when the earlier ones gave no note.
void PreferencesWindowController::refreshShuttleClashNote() {
    const bool on = shuttleCheckbox_->isChecked();
    const auto desktopBinding = handlers_.shuttleDesktopBinding();
    std::optional<std::string> note =
        desktopBinding ? ShuttleHotkeys::desktopNote(*desktopBinding, fileManager_)
                       : ShuttleHotkeys::unavailableNote(handlers_.shuttleShortcutsAvailable());
    if (!note)
        note = ShuttleHotkeys::clashNote(on, handlers_.runningApplications());
    if (!note)
        note = ShuttleHotkeys::heldKeysNote(on, handlers_.shuttleKeysHeldElsewhere());
    // Asks isHidden, not isVisible: while the whole window is closed the note is not visible even
    // if it is switched on, and the comparison would go wrong.
    if (shuttleClashNote_->isHidden() && !note)
        return;
    // The same text is already showing, so the layout, the size and the position can stay as they
    // are.
    if (!shuttleClashNote_->isHidden() && note && qtText(*note) == shuttleClashNote_->text())
        return;
    // Text and visibility are settled before the height is measured, as a hidden label takes no
    // room in the layout.
    shuttleClashNote_->setText(note ? qtText(*note) : QString());
    shuttleClashNote_->setHidden(!note);

    // Without a note the gaps are 20 + 0; with one they are 4 + 20 around it. A note 30 high
    // therefore makes the window 30 + 4 = 34 taller.
    spaceAfterShuttle_->changeSize(0, note ? 4 : 20, QSizePolicy::Minimum, QSizePolicy::Fixed);
    spaceAfterNote_->changeSize(0, note ? 20 : 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    // Read before resizing and restored afterwards, so that the height change cannot shift the
    // window.
    const QPoint topLeft = window_->pos();
    window_->setFixedSize(windowWidth, stackHeight() + verticalMargins);
    window_->move(topLeft);
}

void PreferencesWindowController::presentLoginItemsApprovalNeeded() {
    Alert alert;
    alert.style = Alert::Style::informational;
    alert.messageText = "Switch On Veltrip at Login";
    alert.informativeText = "Veltrip\u2019s autostart entry is there, but the desktop keeps it switched off. "
                            "Switch Veltrip on in your desktop\u2019s startup applications.";
    // The order carries meaning: the first button is answer 0, which the test below takes as the
    // request to open the folder. Another answer leaves things as they are.
    alert.buttons = {SetupHealthPolicy::showAutostartFolderAction, "Later"};
    if (alerts_.runModal(alert) == 0u)
        handlers_.openLoginItemsSettings();
}

// There is a single button, so the answer is ignored. The detail is the message from the toggle's
// outcome, shown under the title.
void PreferencesWindowController::presentToggleError(const std::string& title, const std::string& detail) {
    Alert alert;
    alert.style = Alert::Style::warning;
    alert.messageText = title;
    alert.informativeText = detail;
    alert.buttons = {"OK"};
    alerts_.runModal(alert);
}

} // namespace veltrip
