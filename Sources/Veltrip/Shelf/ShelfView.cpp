/*
 * Builds the Shelf card and keeps it in step with the model. The constructor creates the pages
 * once, in a stacked layout; afterwards a model notice queues one refresh, which syncs the rows,
 * picks the face from the model's state, updates that face's texts and symbols and brings its page
 * forward. Clicks do not touch the widgets directly: they change the model or call its handlers,
 * and the result comes back through the next refresh. Files and images dropped anywhere on the
 * view go to the model. The options menu is filled anew each time it opens.
 */
#include "Veltrip/Shelf/ShelfView.h"

#include "Veltrip/ElidingLabel.h"
#include "Veltrip/Fonts.h"
#include "Veltrip/InstantMenuButton.h"
#include "Veltrip/QtText.h"
#include "Veltrip/Shelf/ShelfClickArea.h"
#include "Veltrip/Shelf/ShelfClickAreaAccessible.h"
#include "Veltrip/Shelf/ShelfDropReader.h"
#include "Veltrip/Shelf/ShelfFileIcon.h"
#include "Veltrip/Shelf/ShelfTableView.h"
#include "Veltrip/StatusWordColor.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Foundation/LogFormat.h"
#include "VeltripCore/Shelf/ShelfHerePolicy.h"
#include "VeltripCore/Shelf/ShelfPositionTitles.h"
#include "VeltripDesktop/ControlTitle.h"
#include "VeltripDesktop/PlainToolTip.h"
#include "VeltripDesktop/SymbolImage.h"

#include <QBoxLayout>
#include <QDragEnterEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>

#include <fmt/format.h>

namespace veltrip {

namespace {

using Position = ShelfDockGeometry::Position;
using Edge = ShelfDockGeometry::Edge;

// Fixed, so the header keeps its size when the rows below it are hidden.
constexpr int headerHeight = 52;

QIcon symbolIcon(std::string_view symbol, int size, const QColor& tint) {
    // A symbol that yields no image gives an empty icon, not an icon wrapping a null pixmap.
    const QPixmap image = SymbolImage::pixmap(symbol, size, tint);
    return image.isNull() ? QIcon() : QIcon(image);
}

void setSymbol(QLabel* label, std::string_view symbol, int size, const QColor& tint) {
    label->setPixmap(SymbolImage::pixmap(symbol, size, tint));
    // Pins the label to the symbol's size, so swapping a chevron in `refresh` does not move its
    // neighbours.
    label->setFixedSize(size, size);
    // Keeps the symbol's name readable from the widget, as the pixmap alone does not tell which
    // one is shown.
    label->setProperty("symbol", QString::fromUtf8(symbol.data(), qsizetype(symbol.size())));
}

QLabel* symbolLabel(QWidget* parent, std::string_view symbol, int size, const QColor& tint) {
    auto* label = new QLabel(parent);
    // Lets a click on the symbol reach the click area it lies on.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    setSymbol(label, symbol, size, tint);
    return label;
}

QLabel* textLabel(QWidget* parent, const QString& text, int pixels, const QColor& color,
                  QFont::Weight weight = QFont::Normal) {
    auto* label = new QLabel(text, parent);
    // Folder names pass through these labels; without this, Qt could take one that looks like
    // markup for rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::pixelSized(label->font(), pixels, weight));
    StatusWordColor::useForeground(label, color);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    StatusWordColor::useForeground(line, parent->palette().color(QPalette::Mid));
    return line;
}

// A control shown as a symbol alone: a screen reader names it by the tooltip a pointer shows.
void setTip(QWidget* control, const QString& tip) {
    control->setToolTip(PlainToolTip::text(tip));
    control->setAccessibleName(tip);
}

// Makes `button` a borderless button showing the symbol alone.
QToolButton* borderless(QToolButton* button, std::string_view symbol, int size, const QColor& tint,
                        const QString& tip) {
    button->setAutoRaise(true);
    button->setIcon(symbolIcon(symbol, size, tint));
    button->setIconSize({size, size});
    setTip(button, tip);
    // Neither Tab nor a click gives these buttons the keyboard, so pressing one leaves the focus
    // where it was, for instance on the rows.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QToolButton* borderlessButton(QWidget* parent, std::string_view symbol, int size, const QColor& tint,
                              const QString& tip) {
    return borderless(new QToolButton(parent), symbol, size, tint, tip);
}

} // namespace

// The argument is moved into `services_`, so `rows_` must be built from the member. That works
// only while `services_` is declared before `rows_` in the class, because members are initialised
// in declaration order.
ShelfView::ShelfView(ShelfModel& model, Services services, QWidget* parent)
    : QWidget(parent), model_(model), services_(std::move(services)),
      rows_(model, services_.mainQueue, services_.scheduler, services_.peekLoader) {
    setObjectName(QStringLiteral("shelfCard"));
    setAcceptDrops(true);
    ShelfClickAreaAccessible::install();
    setMinimumSize(0, 0);

    faces_ = new QStackedLayout(this);
    emptyTabRow_ = buildEmptyTab(true);
    emptyTabColumn_ = buildEmptyTab(false);
    untucked_ = buildUntuckedCard();
    rail_ = buildRail();
    card_ = buildCard();
    for (QWidget* page : {emptyTabRow_, emptyTabColumn_, untucked_, rail_, card_})
        faces_->addWidget(page);

    // Above every face, letting every click through: the tint while a drag hovers.
    dropHighlight_ = new QWidget(this);
    dropHighlight_->setObjectName(QStringLiteral("shelfDropHighlight"));
    dropHighlight_->setAttribute(Qt::WA_TransparentForMouseEvents);
    dropHighlight_->setAttribute(Qt::WA_StyledBackground);
    QColor tint = palette().color(QPalette::Highlight);
    // The tint lies over the content, so it must stay mostly transparent for the rows to be
    // readable under it. The HexArgb form below carries the alpha into the style sheet; the
    // default form would drop it.
    tint.setAlphaF(0.12f);
    dropHighlight_->setStyleSheet(QStringLiteral("background-color: %1;").arg(tint.name(QColor::HexArgb)));
    dropHighlight_->hide();

    // The callback holds a bare `this`, which is why the destructor has to end the observation.
    observerToken_ = model_.observe([this](ShelfModel::Property) { scheduleRefresh(); });
    VTLog::write("shelf drop native: registered file/image dragging destination");
    // Set ahead of the first refresh, so that `refresh` finds no difference and `faceChanged` is
    // not emitted from the constructor.
    face_ = faceFor(model_);
    refresh();
}

ShelfView::~ShelfView() {
    model_.stopObserving(observerToken_);
}

// Items decide first. Three items, collapsed and collapsing to a rail, give the rail; collapsed
// without a rail they give the populated card, which then shows its header alone. With no items, a
// floating Shelf gets the untucked card whatever `emptyUntucked` says, so the tab is for docked
// positions only.
ShelfView::Face ShelfView::faceFor(const ShelfModel& model) {
    if (!model.items().empty())
        return model.isCollapsed() && model.collapsesToRail() ? Face::collapsedRail : Face::populatedCard;
    if (model.emptyUntucked() || model.shelfPosition() == Position::floating)
        return Face::untuckedEmptyCard;
    return Face::emptyTab;
}

// Mixes the face of the last refresh with the model's present state, so the two can differ until a
// queued refresh has run.
bool ShelfView::showsHeaderOnly() const {
    return face_ == Face::populatedCard && model_.isCollapsed();
}

int ShelfView::footerHeight() const {
    // `refreshFooter` fixes the footer to this height, so a change to the footer's margins, fonts
    // or rows has to be matched here.
    return model_.showsDestinationLine() ? 48 : 32;
}

// Built once lying and once standing. `refresh` shows the one that fits the dock edge and updates
// only that one's chevron.
QWidget* ShelfView::buildEmptyTab(bool horizontal) {
    auto* tab = new ShelfClickArea(this);
    setTip(tab, QStringLiteral("Untuck the Shelf - drop files here to stage them"));
    tab->setOnClick([this] {
        // Leaves the model alone when it is already untucked.
        if (!model_.emptyUntucked())
            model_.setEmptyUntucked(true);
    });
    const QColor accent = palette().color(QPalette::Highlight);
    const QColor secondary = StatusWordColor::secondaryLabel(palette());
    QBoxLayout* layout = nullptr;
    if (horizontal) {
        layout = new QHBoxLayout(tab);
        layout->setContentsMargins(14, 0, 14, 0);
        layout->setSpacing(10);
        layout->addWidget(symbolLabel(tab, "tray", 15, accent));
        layout->addWidget(textLabel(tab, QStringLiteral("Drop files here to stage them"), 12, secondary));
        layout->addSpacing(8);
        // Takes the slack, so the chevron sits at the far end however long the tab is.
        layout->addStretch();
        emptyRowChevron_ = symbolLabel(tab, "chevron.down", 12, secondary);
        layout->addWidget(emptyRowChevron_);
    } else {
        layout = new QVBoxLayout(tab);
        layout->setContentsMargins(0, 12, 0, 12);
        layout->setSpacing(6);
        layout->addWidget(symbolLabel(tab, "tray", 15, accent), 0, Qt::AlignHCenter);
        layout->addSpacing(4);
        layout->addStretch();
        emptyColumnChevron_ = symbolLabel(tab, "chevron.right", 12, secondary);
        layout->addWidget(emptyColumnChevron_, 0, Qt::AlignHCenter);
    }
    return tab;
}

QWidget* ShelfView::buildUntuckedCard() {
    auto* card = new QWidget(this);
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(14, 0, 14, 0);
    layout->setSpacing(8);
    const QColor secondary = StatusWordColor::secondaryLabel(palette());

    // Hidden by `refresh` while the Shelf floats.
    untuckChevron_ = new ShelfClickArea(card);
    setTip(untuckChevron_, QStringLiteral("Tuck the Shelf back into its tab"));
    untuckChevron_->setOnClick([this] {
        if (model_.emptyUntucked())
            model_.setEmptyUntucked(false);
    });
    auto* chevronLayout = new QHBoxLayout(untuckChevron_);
    chevronLayout->setContentsMargins(0, 0, 0, 0);
    untuckChevronImage_ = symbolLabel(untuckChevron_, "chevron.left", 12, secondary);
    chevronLayout->addWidget(untuckChevronImage_);
    layout->addWidget(untuckChevron_);

    untuckTray_ = new ShelfClickArea(card);
    // Worded for the position each time this face shows.
    setTip(untuckTray_, QStringLiteral("Tuck the Shelf"));
    untuckTray_->setOnClick([this] {
        // A floating Shelf shows this same face whether tucked or not, so the click does nothing
        // there. The tray stays visible in that position and only its tip changes.
        if (model_.shelfPosition() != Position::floating && model_.emptyUntucked())
            model_.setEmptyUntucked(false);
    });
    auto* trayLayout = new QHBoxLayout(untuckTray_);
    trayLayout->setContentsMargins(0, 0, 0, 0);
    trayLayout->addWidget(symbolLabel(untuckTray_, "tray", 14, secondary));
    layout->addWidget(untuckTray_);

    layout->addWidget(textLabel(card, QStringLiteral("Drop files here to stage them"), 12, secondary));
    layout->addSpacing(8);
    layout->addStretch();
    layout->addWidget(makeOverflowButton(card));
    return card;
}

QWidget* ShelfView::buildRail() {
    auto* rail = new ShelfClickArea(this);
    setTip(rail, QStringLiteral("Expand Shelf"));
    // The whole rail is one target. Expanding goes through the model, and the face changes with
    // the refresh that follows.
    rail->setOnClick([this] { model_.setCollapsed(!model_.isCollapsed()); });
    auto* layout = new QVBoxLayout(rail);
    layout->setContentsMargins(0, 12, 0, 12);
    layout->setSpacing(6);
    const QColor secondary = StatusWordColor::secondaryLabel(palette());
    layout->addWidget(symbolLabel(rail, "tray.full.fill", 15, palette().color(QPalette::Highlight)), 0,
                      Qt::AlignHCenter);
    // Left empty here; `refresh` writes the number of items when the rail is the face.
    railCount_ = textLabel(rail, QString(), 12, secondary, QFont::DemiBold);
    // Digits of one width, so the count does not wobble as it changes.
    railCount_->setFont(
        Fonts::pixelSized(QFontDatabase::systemFont(QFontDatabase::FixedFont), 12, QFont::DemiBold));
    layout->addWidget(railCount_, 0, Qt::AlignHCenter);
    layout->addSpacing(4);
    layout->addStretch();
    railChevron_ = symbolLabel(rail, "chevron.left", 12, secondary);
    layout->addWidget(railChevron_, 0, Qt::AlignHCenter);
    return rail;
}

QWidget* ShelfView::buildHeader() {
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("shelfHeader"));
    header->setFixedHeight(headerHeight);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(14, 0, 14, 0);
    layout->setSpacing(10);
    const QColor accent = palette().color(QPalette::Highlight);
    const QColor secondary = StatusWordColor::secondaryLabel(palette());
    layout->addWidget(symbolLabel(header, "tray.full.fill", 16, accent));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(textLabel(header, QStringLiteral("Shelf"), 14, palette().color(QPalette::WindowText),
                                QFont::DemiBold));
    // Text, collapse symbol and collapse tip are filled in by `refresh`, so they hold no
    // meaningful value until the populated card has been shown once.
    countLabel_ = textLabel(header, QString(), 11, secondary);
    countLabel_->setObjectName(QStringLiteral("shelfCount"));
    titles->addWidget(countLabel_);
    layout->addLayout(titles);
    layout->addStretch();

    collapseButton_ = borderlessButton(header, "chevron.right", 12, secondary, QString());
    collapseButton_->setObjectName(QStringLiteral("shelfCollapse"));
    connect(collapseButton_, &QToolButton::clicked, this,
            [this] { model_.setCollapsed(!model_.isCollapsed()); });
    layout->addWidget(collapseButton_);
    layout->addWidget(makeOverflowButton(header));
    auto* hide = borderlessButton(header, "xmark", 12, secondary, QStringLiteral("Hide Shelf"));
    hide->setObjectName(QStringLiteral("shelfHide"));
    connect(hide, &QToolButton::clicked, this, [this] {
        // The handler is set from outside and may be absent; calling an empty one would fail.
        if (model_.onRequestHide)
            model_.onRequestHide();
    });
    layout->addWidget(hide);
    return header;
}

QWidget* ShelfView::buildCard() {
    auto* card = new QWidget(this);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    // Holds everything below the header, so collapsing the card takes a single `setVisible`.
    rowsSection_ = new QWidget(card);
    auto* rowsLayout = new QVBoxLayout(rowsSection_);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    rowsLayout->addWidget(divider(rowsSection_));
    table_ = rows_.makeTableView(rowsSection_);
    rowsLayout->addWidget(table_, 1);
    rowsLayout->addWidget(divider(rowsSection_));
    rowsLayout->addWidget(buildFooter());
    layout->addWidget(rowsSection_, 1);
    // Matters only when the rows section is hidden: the spacer then takes the free height and
    // keeps the header at the top. While the section shows, its stretch of 1 wins over this 0.
    layout->addStretch(0);
    return card;
}

// Stacks the destination line, three hint rows and the action buttons. `refreshFooter` shows at
// most one of the first four, which is why the footer can do with a small fixed height.
QWidget* ShelfView::buildFooter() {
    footer_ = new QWidget(this);
    footer_->setObjectName(QStringLiteral("shelfFooter"));
    footer_->setAttribute(Qt::WA_StyledBackground);
    QColor shade = palette().color(QPalette::Mid);
    shade.setAlphaF(0.06f);
    // The selector limits the shade to the footer itself; a bare rule would pass to its child
    // widgets and tint them as well.
    footer_->setStyleSheet(
        QStringLiteral("#shelfFooter { background-color: %1; }").arg(shade.name(QColor::HexArgb)));
    auto* layout = new QVBoxLayout(footer_);
    layout->setContentsMargins(12, 4, 12, 4);
    layout->setSpacing(2);
    const QColor accent = palette().color(QPalette::Highlight);
    const QColor secondary = StatusWordColor::secondaryLabel(palette());

    destinationLine_ = new QWidget(footer_);
    auto* line = new QHBoxLayout(destinationLine_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto* folderIcon = new QLabel(destinationLine_);
    folderIcon->setPixmap(ShelfFileIcon::forPath("/", true).pixmap(14, 14));
    line->addWidget(folderIcon);
    destinationName_ =
        textLabel(destinationLine_, QString(), 11, palette().color(QPalette::WindowText), QFont::DemiBold);
    destinationName_->setObjectName(QStringLiteral("shelfDestinationName"));
    line->addWidget(destinationName_);
    destinationPath_ = new ElidingLabel(destinationLine_);
    destinationPath_->setObjectName(QStringLiteral("shelfDestinationPath"));
    destinationPath_->setElideMode(Qt::ElideMiddle);
    destinationPath_->setFont(Fonts::pixelSized(destinationPath_->font(), 10));
    StatusWordColor::useForeground(destinationPath_, StatusWordColor::tertiaryLabel(palette()));
    // The path gets all the stretch and is elided in the middle, so a long one shortens before the
    // open button is pushed out.
    line->addWidget(destinationPath_, 1);
    line->addSpacing(4);
    destinationOpen_ = borderlessButton(destinationLine_, "arrow.up.forward.square", 14, accent, QString());
    destinationOpen_->setObjectName(QStringLiteral("shelfDestinationOpen"));
    connect(destinationOpen_, &QToolButton::clicked, this, [this] { openDestination(); });
    line->addWidget(destinationOpen_);
    layout->addWidget(destinationLine_);

    // A row that says why the Shelf cannot see the folder, with the button that does this desktop's
    // step; its texts name the file manager and are set with the footer.
    const auto hint = [&](SetupHealthSettingsPane pane) {
        Hint made;
        made.row = new QWidget(footer_);
        auto* rowLayout = new QHBoxLayout(made.row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(6);
        // Gives way before the button when the card is narrow.
        made.label = new ElidingLabel(made.row);
        made.label->setFont(Fonts::pixelSized(made.label->font(), 11));
        StatusWordColor::useForeground(made.label, secondary);
        rowLayout->addWidget(made.label, 1);
        rowLayout->addSpacing(4);
        made.button = new QToolButton(made.row);
        made.button->setObjectName(QStringLiteral("shelfOpenSettings"));
        made.button->setAutoRaise(true);
        made.button->setFont(Fonts::pixelSized(made.button->font(), 11));
        StatusWordColor::useForeground(made.button, accent);
        // `pane` is captured by value because the click comes long after this helper's argument is
        // gone.
        connect(made.button, &QToolButton::clicked, this, [this, pane] {
            if (services_.openSettings)
                services_.openSettings(pane);
        });
        rowLayout->addWidget(made.button);
        layout->addWidget(made.row);
        return made;
    };
    // Gets a button like the others, but `refreshFooter` gives this hint no action text, so its
    // button stays hidden.
    unseenHint_ = hint(SetupHealthSettingsPane::accessibility);
    accessibilityHint_ = hint(SetupHealthSettingsPane::accessibility);
    folderHint_ = hint(SetupHealthSettingsPane::automation);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    const auto action = [&](const QString& title, const char* name) {
        auto* button = new QPushButton(title, footer_);
        button->setObjectName(QString::fromLatin1(name));
        button->setFont(Fonts::pixelSized(button->font(), 11));
        button->setIconSize({12, 12});
        // Ignoring the width hint lets the three buttons share the row equally and shrink with the
        // card. The room for icons is worked out in `fitActions` instead.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        button->setFocusPolicy(Qt::NoFocus);
        actions->addWidget(button, 1);
        return button;
    };
    moveHere_ = action(QStringLiteral("Move Here"), "shelfMoveHere");
    copyHere_ = action(QStringLiteral("Copy Here"), "shelfCopyHere");
    newFolder_ = action(QStringLiteral("New Folder"), "shelfNewFolder");
    // Asks again at the click: refreshes are queued, so the button may still look enabled when the
    // destination or the items have just gone.
    connect(moveHere_, &QPushButton::clicked, this, [this] {
        if (canTransfer() && model_.onMoveHere)
            model_.onMoveHere();
    });
    connect(copyHere_, &QPushButton::clicked, this, [this] {
        if (canTransfer() && model_.onCopyHere)
            model_.onCopyHere();
    });
    connect(newFolder_, &QPushButton::clicked, this, [this] { promptNewFolder(); });
    layout->addLayout(actions);
    return footer_;
}

QToolButton* ShelfView::makeOverflowButton(QWidget* parent) {
    // One menu serves the options button of both the untucked card and the header; the first call
    // creates it.
    if (overflowMenu_ == nullptr) {
        overflowMenu_ = new QMenu(this);
        // Keeps each separator that `rebuildOverflowMenu` adds, even where two meet because the
        // entries between them were left out.
        overflowMenu_->setSeparatorsCollapsible(false);
        overflowMenu_->setToolTipsVisible(true);
        // Filling it at this moment means that sets, position and missing items need no tracking
        // while the menu is closed.
        connect(overflowMenu_, &QMenu::aboutToShow, this, [this] { rebuildOverflowMenu(); });
    }
    QToolButton* button = borderless(new InstantMenuButton(parent), "ellipsis.circle", 15,
                                     palette().color(QPalette::WindowText),
                                     QStringLiteral("Shelf options - position, saved sets, clear"));
    button->setObjectName(QStringLiteral("shelfOptions"));
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    button->setMenu(overflowMenu_);
    return button;
}

QMenu* ShelfView::overflowMenu() {
    // Gives the caller current entries without the menu having to be shown.
    rebuildOverflowMenu();
    return overflowMenu_;
}

void ShelfView::rebuildOverflowMenu() {
    QMenu* menu = overflowMenu_;
    for (QAction* action : menu->actions()) {
        menu->removeAction(action);
        // A submenu's own entry belongs to the submenu, not to this menu, and goes with it in the
        // loop below. Deletion is deferred in both places, as a rebuild may come while one of
        // these objects is still delivering a signal.
        if (action->parent() == menu)
            action->deleteLater();
    }
    for (QMenu* submenu : menu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        submenu->deleteLater();
    const QColor tint = palette().color(QPalette::WindowText);
    const auto entry = [&](QMenu* into, const QString& title, std::string_view symbol) {
        // The entry is owned by the menu it is added to, so clearing that menu or deleting that
        // submenu disposes of it.
        return into->addAction(symbolIcon(symbol, 16, tint), title);
    };

    QAction* save = entry(menu, QStringLiteral("Save Shelf as Set…"), "square.and.arrow.down");
    save->setEnabled(!model_.items().empty());
    connect(save, &QAction::triggered, this, [this] { promptSaveSet(); });

    if (!model_.savedSets().empty()) {
        menu->addSection(QStringLiteral("Saved Sets"));
        // The handlers below copy `set`, since the model's list may change between filling the
        // menu and the click. A set named Trip with three paths is titled "Trip (3)".
        for (const auto& set : model_.savedSets()) {
            QMenu* submenu =
                menu->addMenu(ControlTitle::literal(fmt::format("{} ({})", set.name, set.paths.size())));
            connect(entry(submenu, qtText("Reopen in " + model_.fileManager().inTitle()),
                          "macwindow.on.rectangle"),
                    &QAction::triggered, this, [this, set] { model_.reopenWorkspace(set); });
            connect(entry(submenu, QStringLiteral("Add to Shelf"), "tray.and.arrow.up"), &QAction::triggered,
                    this, [this, set] { model_.restoreSet(set); });
            connect(entry(submenu, QStringLiteral("Delete Set"), "trash"), &QAction::triggered, this,
                    [this, set] { model_.deleteSet(set); });
        }
    }
    menu->addSeparator();

    menu->addSection(QStringLiteral("Shelf Position"));
    for (const Position position : ShelfDockGeometry::allPositions) {
        // The chosen entry carries a check mark as its image; a checkable entry would draw an empty
        // box beside every other one.
        const bool chosen = position == model_.shelfPosition();
        const QString title = qtText(ShelfPositionTitles::title(position, model_.fileManager()));
        QAction* choice = chosen ? entry(menu, title, "checkmark") : menu->addAction(title);
        // Says which position is chosen, as the action is not checkable and its icon cannot be
        // compared by name.
        choice->setProperty("marked", chosen);
        connect(choice, &QAction::triggered, this, [this, position] { model_.selectPosition(position); });
    }
    menu->addSeparator();

    // A disabled entry serves as a line of advice; it has no handler.
    entry(menu, QStringLiteral("Hold Ctrl and drag to select rows"), "rectangle.dashed")->setEnabled(false);
    menu->addSeparator();

    // The entry appears only when something is missing: one item gives the singular title, two or
    // more the plural.
    if (const auto missing = model_.missingItemIDs().size(); missing > 0) {
        QAction* cleanup = entry(menu,
                                 missing == 1 ? QStringLiteral("Remove Missing Reference")
                                              : QStringLiteral("Remove Missing References"),
                                 "checkmark.circle");
        connect(cleanup, &QAction::triggered, this, [this] { (void)model_.cleanupMissingItems(); });
    }
    QAction* clear = entry(menu, QStringLiteral("Clear Shelf"), "trash");
    clear->setEnabled(!model_.items().empty());
    connect(clear, &QAction::triggered, this, [this] { model_.clear(); });
    menu->addSeparator();

    connect(entry(menu, QStringLiteral("Hide Shelf"), "xmark.circle"), &QAction::triggered, this, [this] {
        if (model_.onRequestHide)
            model_.onRequestHide();
    });
}

void ShelfView::scheduleRefresh() {
    // Told before the model's field changes: read it on a later turn.
    if (refreshPending_)
        return;
    // Joins notices together: three property changes within one turn queue a single refresh.
    refreshPending_ = true;
    // The view may be destroyed before the queue gets to this, hence the weak pointer. The flag is
    // tested again because a direct `refresh` in between has already done the work and cleared it.
    services_.mainQueue.async([weak = QPointer<ShelfView>(this)] {
        if (weak && weak->refreshPending_)
            weak->refresh();
    });
}

void ShelfView::refresh() {
    // Cleared first, so a change that arrives while this runs queues a refresh of its own instead
    // of being lost.
    refreshPending_ = false;
    // The list must know the current items before a face that shows them comes forward.
    rows_.sync();
    const Face face = faceFor(model_);
    const Edge edge = model_.dockEdge();
    const QColor secondary = StatusWordColor::secondaryLabel(palette());
    const auto chevron = [edge](bool expanding) { return ShelfDockGeometry::chevronSymbol(edge, expanding); };
    switch (face) {
    case Face::emptyTab: {
        // Docked below or above, the tab is a horizontal strip; at the other edges it is a column.
        const bool horizontal = edge == Edge::below || edge == Edge::above;
        setSymbol(horizontal ? emptyRowChevron_ : emptyColumnChevron_, chevron(true), 12, secondary);
        faces_->setCurrentWidget(horizontal ? emptyTabRow_ : emptyTabColumn_);
        break;
    }
    case Face::untuckedEmptyCard: {
        const bool floating = model_.shelfPosition() == Position::floating;
        untuckChevron_->setVisible(!floating);
        setSymbol(untuckChevronImage_, chevron(false), 12, secondary);
        setTip(untuckTray_, floating ? QStringLiteral("Shelf - drop files here to stage them")
                                     : QStringLiteral("Tuck the Shelf"));
        faces_->setCurrentWidget(untucked_);
        break;
    }
    case Face::collapsedRail:
        railCount_->setText(QString::number(model_.items().size()));
        setSymbol(railChevron_, chevron(model_.isCollapsed()), 12, secondary);
        faces_->setCurrentWidget(rail_);
        break;
    case Face::populatedCard:
        countLabel_->setText(qtText(model_.countText()));
        collapseButton_->setIcon(symbolIcon(chevron(model_.isCollapsed()), 12, secondary));
        collapseButton_->setProperty("symbol", QString::fromUtf8(chevron(model_.isCollapsed()).data()));
        setTip(collapseButton_,
               model_.isCollapsed() ? QStringLiteral("Expand Shelf") : QStringLiteral("Collapse Shelf"));
        rowsSection_->setVisible(!model_.isCollapsed());
        // Only this face has a footer, so the footer's texts may be out of date while another face
        // shows. Coming back here always passes through this call.
        refreshFooter();
        faces_->setCurrentWidget(card_);
        break;
    }
    // Comes last: receivers find the new page current and `face_` already updated. A refresh that
    // keeps the same face stays silent.
    if (face != face_) {
        face_ = face;
        emit faceChanged(face);
    }
}

void ShelfView::refreshFooter() {
    // The rows in the footer's upper part exclude one another by priority: destination, hidden
    // windows, a window manager that lists none, then an unreadable folder. With no destination,
    // windows not unseen and `accessibilityNeeded` true, only the second hint shows, even if the
    // folder is blocked too.
    const auto& destination = model_.activeDestination();
    destinationLine_->setVisible(destination.has_value());
    if (destination) {
        destinationName_->setText(qtText(destination->displayName));
        destinationPath_->setFullText(qtText(destination->path));
        // Both values go into one `arg` call on purpose. With chained calls, a folder whose name
        // contains "%2" would have that part replaced by the file manager's name.
        setTip(destinationOpen_,
               QStringLiteral("Open %1 in %2")
                   .arg(qtText(destination->displayName), qtText(model_.fileManager().inSentence())));
    }
    const FileManagerName& fileManager = model_.fileManager();
    const bool unseen = model_.windowsUnseen();
    // No button: nothing in this session can show the windows; the tip says what still works.
    unseenHint_.show(
        !destination && unseen, QStringLiteral("Wayland hides the folder: use Move Shelf Here"), QString(),
        qtText("In a Wayland session Veltrip can\u2019t see the windows of " + fileManager.inSentence() +
               ", so it can\u2019t tell which folder is open there. Use Move Shelf Here or Copy "
               "Shelf Here in the Veltrip menu of that folder, or sign in to an X11 session for "
               "the Shelf to follow " +
               fileManager.inSentence() + "."));
    accessibilityHint_.show(
        !destination && !unseen && model_.accessibilityNeeded(),
        QStringLiteral("The window manager doesn\u2019t list its windows."), QStringLiteral("Details"),
        qtText("The Shelf finds the folder open in " + fileManager.inSentence() +
               " for Move Here, Copy Here and New Folder by following its windows, which "
               "this window manager doesn\u2019t list. Details says which one runs and what "
               "it lacks."));
    // Decides between two versions of the same hint: with a setting to turn on there is a button,
    // otherwise the hint only explains and points to the folder menu.
    const bool settable = model_.fileManagerTellsFolders();
    folderHint_.show(
        !destination && !unseen && !model_.accessibilityNeeded() && model_.finderFolderBlocked(),
        qtText("Can\u2019t read the folder open in " + fileManager.inSentence() + "."),
        settable ? QStringLiteral("Set Up") : QString(),
        settable ? qtText("Starts " + fileManager.inSentence() +
                          " and turns on its setting that puts the full path in window titles, so Move "
                          "Here, Copy Here and New Folder can see the folder open in it.")
                 : qtText(fileManager.atSentenceStart() +
                          " tells no other program which folder it shows, so Move Here, Copy Here and "
                          "New Folder can\u2019t see it. Move Shelf Here and Copy Shelf Here in the "
                          "Veltrip menu of a folder still work."));
    // Set on each pass, because the height moves between 48 and 32 as the destination line comes
    // and goes.
    footer_->setFixedHeight(footerHeight());

    const QString scope = qtText(model_.transferScopeText());
    moveHere_->setToolTip(QStringLiteral("Move %1 to the destination").arg(scope));
    copyHere_->setToolTip(QStringLiteral("Copy %1 to the destination").arg(scope));
    newFolder_->setToolTip(
        QStringLiteral("Create a new folder in the destination and move %1 into it").arg(scope));
    // All three actions need both something to transfer and a destination, so they are switched
    // together.
    const bool enabled = canTransfer();
    for (QPushButton* button : {moveHere_, copyHere_, newFolder_})
        button->setEnabled(enabled);
    fitActions();
}

void ShelfView::Hint::show(bool shown, const QString& text, const QString& action, const QString& tip) {
    row->setVisible(shown);
    // A hidden row keeps its old texts; they are replaced the next time it is shown.
    if (!shown)
        return;
    label->setFullText(text);
    // Without a button the row's tip goes on its text.
    label->setToolTip(action.isEmpty() ? tip : QString());
    // An empty action text means a hint without a button.
    button->setVisible(!action.isEmpty());
    button->setText(action);
    button->setToolTip(tip);
}

// Shows icons on all three buttons or on none, by adding up what they need. Titles 60, 60 and 70
// wide with margins of 10 each need 86 + 86 + 96, plus 16 for the two gaps, which is 284. With 24
// for the footer's side margins, icons appear from a view width of 308.
void ShelfView::fitActions() {
    struct Labelled {
        QPushButton* button;
        std::string_view symbol;
    };
    const Labelled buttons[] = {
        {moveHere_, "arrow.right"}, {copyHere_, "doc.on.doc"}, {newFolder_, "folder.badge.plus"}};
    const QColor accent = palette().color(QPalette::Highlight);
    // Each button's own width with its icon: title, icon, the gap between them, the bezel's margins
    // (the style's minimum width for a lone button does not count).
    int needed = 2 * 8;
    for (const auto& [button, symbol] : buttons) {
        // Read from each button's style, since the bezel differs from one desktop style to
        // another.
        const int margins = 2 * (button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                                 button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
        needed += QFontMetrics(button->font()).horizontalAdvance(button->text()) +
                  button->iconSize().width() + 4 + margins;
    }
    // The footer spans the card; its own width lags until the layout has run.
    const int available = width() - 24;
    actionsShowIcons_ = needed <= available;
    for (const auto& [button, symbol] : buttons)
        button->setIcon(actionsShowIcons_ ? symbolIcon(symbol, 12, accent) : QIcon());
}

bool ShelfView::canTransfer() const {
    // The one test behind the buttons' enabled state, their clicks and the new folder prompt, so
    // that these cannot disagree about when a transfer is possible.
    return ShelfHerePolicy::canTransfer(model_.transferCandidateCount(), model_.activeDestination());
}

void ShelfView::openDestination() {
    // With no destination there is nothing to open and the call does nothing.
    if (const auto& destination = model_.activeDestination())
        services_.workspace.open(destination->path);
}

void ShelfView::promptSaveSet() {
    Alert alert;
    alert.style = Alert::Style::informational;
    alert.messageText = "Save Shelf as Set";
    alert.informativeText = "Save the current Shelf references as a named set you can restore later. Reusing "
                            "a name updates that set.";
    alert.buttons = {"Save", "Cancel"};
    // Default, escape and answer are positions in `buttons`: 0 is Save, 1 is Cancel. Reordering
    // the buttons means changing all three.
    alert.defaultButton = 0;
    alert.escapeButton = 1;
    alert.textField = "";
    alert.textFieldPlaceholder = "Set name";
    const AlertAnswer answer = services_.alerts.ask(alert);
    if (answer.button == 0)
        model_.saveCurrentAsSet(answer.text);
}

void ShelfView::promptNewFolder() {
    Alert alert;
    alert.style = Alert::Style::informational;
    alert.messageText = "Move to New Folder";
    // The wording is fixed when the prompt opens; what is moved is decided by the model's handler
    // afterwards.
    alert.informativeText =
        "Create a new folder in the destination and move " + model_.transferScopeText() + " into it.";
    alert.buttons = {"Create", "Cancel"};
    alert.defaultButton = 0;
    alert.escapeButton = 1;
    alert.textField = "New Folder";
    alert.textFieldPlaceholder = "Folder name";
    const AlertAnswer answer = services_.alerts.ask(alert);
    // The destination may have gone while the prompt was open.
    if (answer.button == 0 && canTransfer() && model_.onNewFolder)
        model_.onNewFolder(answer.text);
}

void ShelfView::setDropTarget(bool target) {
    isDropTarget_ = target;
    dropHighlight_->setVisible(target);
    // Lifts the tint above the pages again, as a page brought forward since may cover it.
    if (target)
        dropHighlight_->raise();
}

void ShelfView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The highlight is in no layout, so it has to be resized by hand to keep covering the card.
    dropHighlight_->setGeometry(rect());
    // Whether the icons fit depends on the width. The other faces have no action buttons, and
    // `refreshFooter` measures again when the card returns.
    if (face_ == Face::populatedCard)
        fitActions();
}

void ShelfView::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* data = event->mimeData();
    // Either usable file paths or an image is enough. The image is looked at only when there are
    // no paths.
    const bool accepted = !ShelfDropReader::filePaths(*data).empty() || ShelfDropReader::image(*data);
    VTLog::write(fmt::format("shelf drop native: draggingEntered accepted={} types={}", accepted,
                             ShelfDropReader::typesText(*data)));
    if (!accepted) {
        event->ignore();
        return;
    }
    // Announces a copy whatever the source proposed, so that a source offering a move has no
    // reason to delete its files after the drop.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    setDropTarget(true);
}

void ShelfView::dragMoveEvent(QDragMoveEvent* event) {
    // Entering accepted the drag; the same answer holds while it moves.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void ShelfView::dragLeaveEvent(QDragLeaveEvent* event) {
    VTLog::write("shelf drop native: draggingExited");
    setDropTarget(false);
    event->accept();
}

void ShelfView::dropEvent(QDropEvent* event) {
    // A drop is not followed by a leave event, so the tint has to be taken off here, before any of
    // the early returns.
    setDropTarget(false);
    const QMimeData* data = event->mimeData();
    const auto paths = ShelfDropReader::filePaths(*data);
    // Paths win over an image. A file dragged along with picture data is added by its path, and no
    // image is saved from it.
    const auto image = paths.empty() ? ShelfDropReader::image(*data) : std::nullopt;
    // With paths present this looks for an image only so that the log line can report it; what is
    // added does not change.
    const bool hasImage = image.has_value() || (!paths.empty() && ShelfDropReader::image(*data));
    const bool accepted = !paths.empty() || hasImage;
    VTLog::write(fmt::format("shelf drop native: prepareForDragOperation accepted={} types={}", accepted,
                             ShelfDropReader::typesText(*data)));
    if (!accepted) {
        event->ignore();
        return;
    }
    VTLog::write(fmt::format("shelf drop native: performDragOperation paths={} image={}",
                             LogFormat::list(paths), hasImage));
    // The result of `add` is only logged: a drop with paths is accepted whatever that result says.
    if (!paths.empty()) {
        VTLog::write("shelf drop native: " + model_.add(paths).logLine());
    } else if (auto saved = model_.addDroppedImage(image->data.toStdString(), image->fileExtension)) {
        VTLog::write("shelf drop native: saved dropped image " + *saved);
    } else {
        // The image could not be saved, so the source is told that the drop was not taken.
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

} // namespace veltrip
