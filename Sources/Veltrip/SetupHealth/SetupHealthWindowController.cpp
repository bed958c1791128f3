/*
 * Builds and drives a window that lists setup items as rows, below a header that sums up how many
 * need attention. The snapshot provider runs on readQueue_, its result is queued to the main
 * queue, and render() there replaces the rows and refits the window. Opening, Refresh and an
 * action click show a spinner first, while a one-second timer re-reads quietly and renders only a
 * snapshot that differs. Queued work holds a weak pointer to lifetime_, so a result that arrives
 * after destruction is dropped. The optional welcome card takes its closing sentence from the same
 * snapshot.
 */
#include "Veltrip/SetupHealth/SetupHealthWindowController.h"

#include "Veltrip/PanelWindow.h"
#include "Veltrip/QtText.h"
#include "Veltrip/StatusWordColor.h"

#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Foundation/Text.h"
#include "VeltripDesktop/ControlTitle.h"
#include "VeltripDesktop/SymbolImage.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace veltrip {

namespace {

// The widths fit together exactly. A row takes 14 + 22 + 12 + 394 + 12 + 164 + 14 = 632, counting
// margins, symbol and spacing, and the page offers 680 less two margins of 24, which is also 632.
// Widening one column means narrowing another or widening the page.
constexpr int pageWidth = 680;
constexpr int textColumnWidth = 394;
constexpr int actionWidth = 164;
// At least what five rows and the reopen row take with their longest details, which the spinner
// keeps before the window is first shown.
constexpr int rowsAllowance = 640;

// The rounded cards and the thin rule between rows. Colours come from the palette at every paint, so
// they follow a change between light and dark.
class HealthSurface : public QWidget {
public:
    enum class Kind { healthCard, tipsCard, separator };

    // Only the rule has a height of its own; the two cards grow with the layout placed in them.
    explicit HealthSurface(Kind kind) : kind_(kind) {
        if (kind == Kind::separator)
            setFixedHeight(1);
    }

protected:
    // The rule fills its rectangle and returns from inside the switch. The two cards only choose
    // their pen and brush there and share the rounded rectangle drawn at the end.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = palette().color(QPalette::Highlight);
        QColor separator = palette().color(QPalette::Mid);
        switch (kind_) {
        case Kind::separator:
            separator.setAlphaF(0.5f);
            painter.fillRect(rect(), separator);
            return;
        case Kind::healthCard:
            separator.setAlphaF(0.7f);
            painter.setPen(QPen(separator, 1));
            painter.setBrush(palette().color(QPalette::Base));
            break;
        case Kind::tipsCard: {
            QColor border = accent;
            border.setAlphaF(0.3f);
            QColor fill = accent;
            fill.setAlphaF(0.1f);
            painter.setPen(QPen(border, 1));
            painter.setBrush(fill);
            break;
        }
        }
        // A pen one pixel wide straddles its path. Moving the path in by half a pixel keeps the
        // whole border inside the widget, where it is neither clipped nor smeared over two pixel
        // rows.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    Kind kind_;
};

// The status word in capitals on a tinted capsule.
class HealthStatusPill : public QLabel {
public:
    // The capitals become the label's own text, so text() returns "READY" for a status of "Ready",
    // and pillText() passes that on.
    HealthStatusPill(const QString& text, const QColor& tint, const QColor& textColor)
        : QLabel(QString::fromStdString(Text::uppercased(text.toStdString()))), tint_(tint) {
        setTextFormat(Qt::PlainText);
        QFont pillFont = font();
        pillFont.setPointSizeF(10);
        pillFont.setBold(true);
        setFont(pillFont);
        StatusWordColor::useForeground(this, textColor);
        setContentsMargins(8, 0, 8, 0);
        setFixedHeight(18);
        setAlignment(Qt::AlignCenter);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = tint_;
        fill.setAlphaF(0.15f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // Half the height turns the ends into half circles: a height of 18 gives a radius of 9.
        const double radius = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        // The capsule's painter has to end before QLabel paints the letters, because a widget can
        // have only one active painter at a time.
        painter.end();
        QLabel::paintEvent(event);
    }

private:
    QColor tint_;
};

// The tint colours the symbol and the pill's capsule, and the text colour is for the pill's
// letters. They differ where the plain tint is replaced by a colour chosen for the palette, as
// with ready and needsAction.
struct StateLook {
    const char* symbol;
    QColor tint;
    QColor text;
};

// Chooses symbol and colours for an item's state. The optional case has to be tested before the
// switch, since its state is unavailable too; an unavailable item that is not optional leaves the
// switch by its break and gets the red cross at the end.
StateLook look(const SetupHealthItem& item, const QPalette& palette) {
    // What this session keeps out of reach is said as information, not as a fault, and it is not
    // counted among what needs attention either.
    if (item.state == SetupHealthState::unavailable && item.isOptional) {
        const QColor secondary = StatusWordColor::secondaryLabel(palette);
        return {"info.circle", secondary, secondary};
    }
    switch (item.state) {
    case SetupHealthState::ready:
        return {"checkmark.circle.fill", QColor(52, 199, 89), StatusWordColor::green(palette)};
    case SetupHealthState::needsAction:
        return {"exclamationmark.triangle.fill", QColor(255, 149, 0), StatusWordColor::orange(palette)};
    case SetupHealthState::review:
        return {"questionmark.circle.fill", QColor(0, 122, 255), QColor(0, 122, 255)};
    case SetupHealthState::unavailable:
        break;
    }
    return {"xmark.circle.fill", QColor(255, 59, 48), StatusWordColor::red(palette)};
}

// The fixed square of 22 keeps the text beside it in one column whatever the symbol's own shape.
// The pixmap is asked for 3 larger than the given size, so the 17 used in item rows becomes 20 and
// still fits.
QLabel* symbolLabel(const char* symbol, int pointSize, const QColor& tint) {
    auto* image = new QLabel;
    image->setFixedSize(22, 22);
    image->setAlignment(Qt::AlignCenter);
    image->setPixmap(SymbolImage::pixmap(symbol, pointSize + 3, tint));
    return image;
}

// The result is held at 1 or more because QFont accepts only point sizes above zero. A body of 10
// points gives 9.
QFont onePointSmaller(const QFont& body) {
    QFont font = body;
    font.setPointSizeF(std::max(1.0, body.pointSizeF() - 1));
    return font;
}

// The fixed width settles where the lines break, so the label's height is known when the window is
// fitted. Plain text format shows a detail literally, even if it contains something that looks
// like a tag.
QLabel* wrappingLabel(const QString& text, int width) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setFont(onePointSmaller(label->font()));
    label->setFixedWidth(width);
    label->setTextFormat(Qt::PlainText);
    StatusWordColor::useForeground(label, StatusWordColor::secondaryLabel(label->palette()));
    return label;
}

QPushButton* pushButton(const QString& title) {
    // "&" is shown, never taken as a mnemonic ("Quit & Reopen").
    auto* button = new QPushButton(ControlTitle::literal(title.toStdString()));
    // With both flags off, Return does not press a button that merely happens to be the default of
    // its window.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

struct Feature {
    const char* symbol;
    const char* name;
    // The detail, given the file manager's name and whether the Shelf floats on its own here.
    std::string (*detail)(const FileManagerName& fileManager, bool shelfFloats);
};

// Each detail is a lambda without captures, which converts to the plain function pointer in
// Feature; one with a capture would not compile here. The order is the order on the card, and
// applyWelcomeTexts() pairs entries and labels by index.
constexpr Feature features[] = {
    {"tray.full", "Shelf",
     [](const FileManagerName&, bool) {
         return std::string(
             "Stage files from any window, then drop them wherever you need - no window juggling.");
     }},
    {"macwindow.on.rectangle", "Put the Shelf where you want it",
     [](const FileManagerName& fileManager, bool shelfFloats) {
         if (shelfFloats)
             return "In this session the Shelf can't follow the windows of " + fileManager.inSentence() +
                    ", so it floats in a window of its own that you drag anywhere.";
         return "Any side of a " + fileManager.beforeNoun() +
                " window - right, left, below or above - or a separate window you drag anywhere. Change it "
                "any time from the Shelf's ... button or Settings.";
     }},
    {"folder", "Favourite folders",
     [](const FileManagerName&, bool) {
         return std::string(
             "Move or copy files to your favourite and recent folders straight from the right-click menu.");
     }},
    {"arrow.uturn.forward", "Repeat last transfer",
     [](const FileManagerName&, bool) {
         return std::string("Send more files to the same place in one click.");
     }},
    {"arrow.left.arrow.right", "Compare folders",
     [](const FileManagerName&, bool) {
         return std::string("See what\u2019s new, changed, or missing before you copy or sync.");
     }},
    {"square.and.pencil", "Batch rename",
     [](const FileManagerName&, bool) {
         return std::string("Preview every new name, and undo the whole batch in one click.");
     }},
};

// The label shows rich text, so name and detail are escaped: a "&" or "<" in the file manager's
// name would otherwise be read as markup. The three values go into a single arg() call, which
// replaces all markers in one pass, so a "%1" inside a detail stays as it is. The colour is
// written with its alpha, which the shorter form would drop.
QString featureHtml(const Feature& feature, const FileManagerName& fileManager, bool shelfFloats,
                    const QPalette& palette) {
    const QColor secondary = StatusWordColor::secondaryLabel(palette);
    return QStringLiteral(
               "<span style=\"font-weight:600\">%1</span>&nbsp;&nbsp;<span style=\"color:%2\">%3</span>")
        .arg(QString::fromUtf8(feature.name).toHtmlEscaped(), secondary.name(QColor::HexArgb),
             QString::fromStdString(feature.detail(fileManager, shelfFloats)).toHtmlEscaped());
}

// The caller makes the label and keeps its pointer to change the text later; this method only
// styles it and places it beside the symbol. Adding it to the layout makes the line its parent, so
// it goes away with the card.
QWidget* featureLine(QLabel* label, const Feature& feature, const QPalette& palette) {
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* image = new QLabel;
    image->setFixedWidth(16);
    image->setPixmap(SymbolImage::pixmap(feature.symbol, 14, palette.color(QPalette::Highlight)));
    image->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(image, 0, Qt::AlignTop);
    label->setObjectName(QStringLiteral("feature"));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setFont(onePointSmaller(label->font()));
    // This is what is left for the text: 680 less page margins of 48 and card margins of 32 is
    // 600, and the symbol takes 16 and the spacing 8, leaving 576.
    label->setMaximumWidth(576);
    layout->addWidget(label, 1);
    return line;
}

} // namespace

// lifetime_ owns a pointer to this controller, not the controller itself. It exists so that queued
// lambdas can hold a weak pointer and find out whether the controller is still there. The content
// is built last because it reads firstRunOverride_.
SetupHealthWindowController::SetupHealthWindowController(SnapshotProvider snapshotProvider,
                                                         ActionHandler actionHandler,
                                                         ReopenHandler reopenHandler, MainQueue& mainQueue,
                                                         Scheduler& scheduler,
                                                         std::optional<bool> firstRunOverride)
    : snapshotProvider_(std::move(snapshotProvider)), actionHandler_(std::move(actionHandler)),
      reopenHandler_(std::move(reopenHandler)), mainQueue_(mainQueue), scheduler_(scheduler),
      firstRunOverride_(firstRunOverride), lifetime_(std::make_shared<SetupHealthWindowController*>(this)) {
    window_ = new PanelWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                           Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    window_->setWindowTitle(QStringLiteral("Setup Health"));
    window_->setJoinsAllSpaces(true);
    buildContent();
}

// Expires the weak pointers before the widgets go, so a queued result finds nothing to update.
// This relies on destruction happening on the thread that runs the main queue: a successful lock()
// keeps the small pointer holder alive, not the controller. Deleting the window takes its child
// widgets along.
SetupHealthWindowController::~SetupHealthWindowController() {
    lifetime_.reset();
    delete window_;
}

// Runs once, from the constructor, and builds everything that stays: header, subtitle, the empty
// health card and the footer. Later changes touch only the rows in stack_, the header's symbol and
// summary, and the welcome card.
void SetupHealthWindowController::buildContent() {
    scroll_ = new QScrollArea(window_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroll area leaves the page at its own size. sizeWindowToFit() sets that size and
    // compares it with the room on the screen, which would not work if the page were stretched to
    // the viewport.
    scroll_->setWidgetResizable(false);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* windowLayout = new QVBoxLayout(window_);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->addWidget(scroll_);

    scrollContent_ = new QWidget;
    scrollContent_->setAutoFillBackground(false);
    scrollContent_->setFixedWidth(pageWidth);
    outer_ = new QVBoxLayout(scrollContent_);
    outer_->setContentsMargins(24, 22, 24, 22);
    outer_->setSpacing(16);
    outer_->setSizeConstraint(QLayout::SetMinAndMaxSize);

    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(8);
    // Grey until the first reading says whether anything needs attention.
    headerSymbol_ = new QLabel;
    headerSymbol_->setPixmap(
        SymbolImage::pixmap("checkmark.seal.fill", 24, StatusWordColor::secondaryLabel(header->palette())));
    headerSymbol_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* title = new QLabel(QStringLiteral("Setup Health"));
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(21);
    titleFont.setBold(true);
    title->setFont(titleFont);
    refreshButton_ = pushButton(QStringLiteral("Refresh"));
    connect(refreshButton_, &QPushButton::clicked, this, [this] { refresh(); });
    headerSummary_ = new QLabel;
    headerSummary_->setObjectName(QStringLiteral("headerSummary"));
    headerSummary_->setTextFormat(Qt::PlainText);
    QFont summaryFont = headerSummary_->font();
    summaryFont.setWeight(QFont::DemiBold);
    headerSummary_->setFont(summaryFont);
    headerRow->addWidget(headerSymbol_, 0, Qt::AlignVCenter);
    headerRow->addWidget(title, 0, Qt::AlignVCenter);
    headerRow->addSpacing(4);
    headerRow->addWidget(headerSummary_, 0, Qt::AlignBottom);
    headerRow->addStretch(1);
    headerRow->addWidget(refreshButton_, 0, Qt::AlignVCenter);
    outer_->addWidget(header);
    // The negative spacer takes back part of the layout's own spacing: 4 - 16 = -12, and with the
    // 16 that remains the gap between header and subtitle is 4.
    outer_->addSpacing(4 - outer_->spacing());

    auto* subtitle =
        new QLabel(QStringLiteral("Review what Veltrip needs from this desktop and its file manager."));
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setFont(onePointSmaller(subtitle->font()));
    StatusWordColor::useForeground(subtitle, StatusWordColor::secondaryLabel(subtitle->palette()));
    outer_->addWidget(subtitle);

    auto* healthCard = new HealthSurface(HealthSurface::Kind::healthCard);
    // Holds rows and the rules between them and nothing else, because replaceRows() empties it
    // from the front each time.
    stack_ = new QVBoxLayout(healthCard);
    stack_->setContentsMargins(0, 0, 0, 6);
    stack_->setSpacing(0);
    outer_->addWidget(healthCard);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    closeButton_ = pushButton(QStringLiteral("Close"));
    connect(closeButton_, &QPushButton::clicked, this, [this] { closePanel(); });
    footer->addWidget(closeButton_);
    outer_->addLayout(footer);

    // A given override decides alone, so false hides the card even if it was not dismissed before.
    // Without one the stored preference decides.
    const bool showTips = firstRunOverride_ ? *firstRunOverride_ : !Preferences::didDismissSetupTips();
    if (showTips) {
        tipsCard_ = makeWelcomeCard();
        // Between the subtitle and the health card.
        outer_->insertWidget(outer_->indexOf(healthCard), tipsCard_);
    }
    // The page is handed over only after its layout is filled, since the scroll area shows a
    // widget at the size it has. Fitting comes before centring, which needs the final height of
    // the frame.
    scroll_->setWidget(scrollContent_);
    sizeWindowToFit();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window_->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window_->move(frame.topLeft());
    }
}

// Builds the card and keeps pointers to the labels whose words depend on the file manager, the
// Shelf or the snapshot. The labels belong to the card, so dismissTips() has to clear those
// pointers when it removes it.
QWidget* SetupHealthWindowController::makeWelcomeCard() {
    auto* card = new HealthSurface(HealthSurface::Kind::tipsCard);
    card->setObjectName(QStringLiteral("tipsCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(7);
    const QPalette palette = card->palette();

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    titleRow->addWidget(symbolLabel("sparkles", 12, palette.color(QPalette::Highlight)), 0, Qt::AlignVCenter);
    auto* title = new QLabel(QStringLiteral("Welcome to Veltrip"));
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() + 1);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    titleRow->addWidget(title, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    column->addLayout(titleRow);

    welcomeLead_ = new QLabel;
    welcomeLead_->setTextFormat(Qt::PlainText);
    welcomeLead_->setFont(onePointSmaller(welcomeLead_->font()));
    StatusWordColor::useForeground(welcomeLead_, StatusWordColor::secondaryLabel(palette));
    column->addWidget(welcomeLead_);
    // The spacer adds to the column's spacing: 9 - 7 = 2 makes a gap of 9 here, and 11 - 7 = 4
    // makes one of 11 after the features.
    column->addSpacing(9 - column->spacing());

    // The labels are collected in the order of the features table, which the pairing by index
    // depends on.
    welcomeFeatures_.clear();
    for (const Feature& feature : features) {
        auto* label = new QLabel;
        welcomeFeatures_.push_back(label);
        column->addWidget(featureLine(label, feature, palette));
    }
    column->addSpacing(11 - column->spacing());

    // Made empty, since applyWelcomeTexts() fills it just below. No snapshot has been read while
    // the window is being built, so it first asks the user to finish the setup.
    welcomeFinish_ = wrappingLabel(QString(), 600);
    column->addWidget(welcomeFinish_);
    applyWelcomeTexts();

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* gotIt = pushButton(QStringLiteral("Got it"));
    gotIt->setObjectName(QStringLiteral("gotIt"));
    connect(gotIt, &QPushButton::clicked, this, [this] { dismissTips(); });
    footer->addWidget(gotIt);
    column->addLayout(footer);
    return card;
}

// The name is stored even when no card is shown, but the labels may be touched only while the card
// exists, because dismissal sets their pointers to null. The window is refitted because a longer
// name can wrap a text onto one more line.
void SetupHealthWindowController::setFileManagerName(const FileManagerName& fileManager) {
    if (fileManager == fileManager_)
        return;
    fileManager_ = fileManager;
    if (!tipsCard_)
        return;
    applyWelcomeTexts();
    sizeWindowToFit();
}

// Works like setFileManagerName(). Of the features, only the one about where to put the Shelf
// reads this flag, but its two wordings differ in length and so can change the card's height.
void SetupHealthWindowController::setShelfFloats(bool floats) {
    if (floats == shelfFloats_)
        return;
    shelfFloats_ = floats;
    if (!tipsCard_)
        return;
    applyWelcomeTexts();
    sizeWindowToFit();
}

// Needs the card's labels to exist. Callers check tipsCard_ first, except makeWelcomeCard(), which
// has just created them and whose card is not yet stored in tipsCard_.
void SetupHealthWindowController::applyWelcomeTexts() {
    const std::string in = fileManager_.inSentence();
    welcomeLead_->setText(qtText("A few everyday things Veltrip adds to " + in + ":"));
    for (std::size_t index = 0; index < welcomeFeatures_.size(); ++index)
        welcomeFeatures_[index]->setText(
            featureHtml(features[index], fileManager_, shelfFloats_, welcomeFeatures_[index]->palette()));
    // Stays false without a snapshot or when the snapshot has no such item, so the card says the
    // menu is on only after a reading has shown it.
    bool menusReady = false;
    if (shownSnapshot_) {
        for (const SetupHealthItem& item : shownSnapshot_->items)
            if (item.requirement == SetupHealthRequirement::finderSyncExtension)
                menusReady = item.state == SetupHealthState::ready;
    }
    welcomeFinish_->setText(qtText(
        menusReady ? "The Veltrip menu is on in " + in + ": right-click a file or folder there to use it."
                   : "Finish the quick setup below to turn on the Veltrip menu in " + in + "."));
}

// Without a snapshot the header keeps its grey symbol and empty summary. With one, symbol, words
// and colour are all set on both paths, since the previous snapshot may have left the other look
// behind.
void SetupHealthWindowController::applyHeader() {
    if (!shownSnapshot_)
        return;
    const int attention = shownSnapshot_->attentionCount();
    const QPalette palette = headerSummary_->palette();
    if (attention == 0) {
        headerSymbol_->setPixmap(SymbolImage::pixmap("checkmark.seal.fill", 24, QColor(52, 199, 89)));
        headerSummary_->setText(QStringLiteral("Everything is set up"));
        StatusWordColor::useForeground(headerSummary_, StatusWordColor::green(palette));
        return;
    }
    headerSymbol_->setPixmap(SymbolImage::pixmap("exclamationmark.triangle.fill", 24, QColor(255, 149, 0)));
    headerSummary_->setText(attention == 1 ? QStringLiteral("1 item needs attention")
                                           : QStringLiteral("%1 items need attention").arg(attention));
    StatusWordColor::useForeground(headerSummary_, StatusWordColor::orange(palette));
}

// Builds the view of one item. The object names given here, "pill", "detail" and "action", are
// what pillText(), detailText() and actionButton() search for, so a name has to change in both
// places.
QWidget* SetupHealthWindowController::row(const SetupHealthItem& item) {
    auto* view = new QWidget;
    view->setObjectName(
        QString::fromUtf8(toString(item.requirement).data(), int(toString(item.requirement).size())));
    auto* layout = new QHBoxLayout(view);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(12);
    const StateLook stateLook = look(item, view->palette());
    layout->addWidget(symbolLabel(stateLook.symbol, 17, stateLook.tint), 0, Qt::AlignTop);

    auto* text = new QWidget;
    text->setFixedWidth(textColumnWidth);
    auto* column = new QVBoxLayout(text);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    // A string_view need not end in a null character, so its length is passed along with its data.
    const std::string_view name = title(item.requirement);
    auto* titleLabel = new QLabel(QString::fromUtf8(name.data(), int(name.size())));
    titleLabel->setTextFormat(Qt::PlainText);
    QFont titleFont = titleLabel->font();
    titleFont.setWeight(QFont::DemiBold);
    titleLabel->setFont(titleFont);
    titleLine->addWidget(titleLabel, 0, Qt::AlignVCenter);
    auto* pill = new HealthStatusPill(QString::fromStdString(item.status), stateLook.tint, stateLook.text);
    pill->setObjectName(QStringLiteral("pill"));
    titleLine->addWidget(pill, 0, Qt::AlignVCenter);
    titleLine->addStretch(1);
    column->addLayout(titleLine);
    auto* detail = wrappingLabel(QString::fromStdString(item.detail), textColumnWidth);
    detail->setObjectName(QStringLiteral("detail"));
    column->addWidget(detail);
    layout->addWidget(text, 0, Qt::AlignTop);

    // Always there, hidden without an action, so the text columns of all rows line up.
    auto* action = pushButton(item.actionTitle ? QString::fromStdString(*item.actionTitle) : QString());
    action->setObjectName(QStringLiteral("action"));
    action->setFixedWidth(actionWidth);
    QSizePolicy keepsPlace = action->sizePolicy();
    keepsPlace.setRetainSizeWhenHidden(true);
    action->setSizePolicy(keepsPlace);
    if (item.actionTitle) {
        action->setToolTip(QString::fromStdString(*item.actionTitle));
        // The item is copied into the lambda. The reference points into the snapshot being
        // rendered, which may be gone by the time the button is clicked.
        connect(action, &QPushButton::clicked, this, [this, item] { actionClicked(item); });
    } else {
        action->hide();
    }
    layout->addWidget(action, 0, Qt::AlignTop);
    layout->addStretch(1);
    return view;
}

// Belongs to the item row directly above it, so its top margin is 0 where an item row has 12, and
// render() marks it to get no rule in between. It uses the same symbol, text and button widths,
// which keeps its columns in line with that row.
QWidget* SetupHealthWindowController::reopenRow() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("reopen"));
    auto* layout = new QHBoxLayout(view);
    layout->setContentsMargins(14, 0, 14, 12);
    layout->setSpacing(12);
    layout->addWidget(symbolLabel("arrow.clockwise", 13, StatusWordColor::secondaryLabel(view->palette())), 0,
                      Qt::AlignTop);
    auto* text = new QWidget;
    text->setFixedWidth(textColumnWidth);
    auto* column = new QVBoxLayout(text);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Already given access?"));
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = onePointSmaller(title->font());
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    column->addWidget(title);
    column->addWidget(wrappingLabel(
        QStringLiteral("Access to a folder given while Veltrip is open may only take effect once Veltrip "
                       "opens again."),
        textColumnWidth));
    layout->addWidget(text, 0, Qt::AlignTop);
    auto* button = pushButton(QStringLiteral("Quit & Reopen"));
    button->setObjectName(QStringLiteral("reopenButton"));
    button->setFixedWidth(actionWidth);
    button->setToolTip(QStringLiteral(
        "Quits Veltrip and opens it again, so access to a folder you just gave takes effect."));
    connect(button, &QPushButton::clicked, this, [this] { reopenClicked(); });
    layout->addWidget(button, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return view;
}

// Swaps all rows at once. The card becomes the parent of the new views through stack_, and rows_
// records them from top to bottom together with the rules added here. For an item A that offers
// reopening, followed by an item B, the result is A, reopen, separator, B.
void SetupHealthWindowController::replaceRows(std::vector<Row> rows) {
    while (QLayoutItem* item = stack_->takeAt(0)) {
        // Later, not now: the click that asked for new rows may come from a button in an old one.
        if (QWidget* view = item->widget()) {
            // Until the event loop deletes it, the old view is still a child of the card. Hiding
            // it now keeps it from being drawn along with the new rows.
            view->hide();
            view->deleteLater();
        }
        // takeAt() hands over the layout item but not its widget, so the item is freed separately.
        delete item;
    }
    rows_.clear();
    for (std::size_t index = 0; index < rows.size(); ++index) {
        // The first row has nothing above it to be divided from, and a row that continues the one
        // above must not be cut off from it.
        if (index > 0 && !rows[index].continuesAbove) {
            auto* rule = new QWidget;
            auto* ruleLayout = new QHBoxLayout(rule);
            ruleLayout->setContentsMargins(14, 0, 14, 0);
            ruleLayout->addWidget(new HealthSurface(HealthSurface::Kind::separator));
            stack_->addWidget(rule);
            // Shown now, not by the layout's later queued show, so the height fitted below counts it.
            rule->show();
            rows_.push_back({rule, false, "separator"});
        }
        stack_->addWidget(rows[index].view);
        rows[index].view->show();
        rows_.push_back(rows[index]);
    }
}

// Opens the window or, if it is already visible, raises it and reads again. For a hidden window
// the order matters: the owner is set and the size fitted while it is still hidden, then it is
// shown, and only then is the reading started.
void SetupHealthWindowController::showWindow(QWidget* opener) {
    const bool wasVisible = window_->isVisible();
    if (!wasVisible) {
        // Belongs to the window it was opened from: a Wayland compositor keeps it in front of that one.
        QWidget* owner = opener != nullptr && opener->isVisible() ? opener->window() : nullptr;
        // Asking for the id makes Qt create the native window, before which windowHandle() returns
        // null. Setting a null parent on the next line also clears the link to an earlier opener.
        window_->winId();
        window_->windowHandle()->setTransientParent(owner != nullptr ? owner->windowHandle() : nullptr);
        // Sized for the rows before it is shown: a window manager may keep a window where it first
        // put it, so arriving rows must only ever shrink it.
        showSpinner(std::max(rowsHeight_, rowsAllowance));
        sizeWindowToFit();
    }
    window_->orderFrontRegardless();
    VTLog::write("setup health: window shown");
    // A window that was hidden already has its spinner at the generous height, so only the reading
    // is started; refresh() would replace that spinner with one of rowsHeight_.
    if (wasVisible)
        refresh();
    else
        readSnapshot();
    startLiveReads();
}

// Calls are not merged. Each one queues its own reading, and each result is rendered when it
// arrives.
void SetupHealthWindowController::refresh() {
    // The room the rows took, so the window keeps its size until they are back.
    showSpinner(rowsHeight_);
    readSnapshot();
}

void SetupHealthWindowController::showSpinner(int height) {
    auto* spinner = new QProgressBar;
    // A range from 0 to 0 makes Qt show a busy bar that moves without stating any progress.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(120, 10);
    auto* spinnerRow = new QWidget;
    auto* spinnerLayout = new QHBoxLayout(spinnerRow);
    spinnerLayout->setContentsMargins(14, 14, 14, 8);
    spinnerLayout->addStretch(1);
    spinnerLayout->addWidget(spinner);
    spinnerLayout->addStretch(1);
    // The height is a floor, not a fixed size, so a small value still leaves the bar the room it
    // needs.
    spinnerRow->setMinimumHeight(height);
    replaceRows({{spinnerRow, false, "spinner"}});
}

// The provider is copied into the task and runs on readQueue_, so it must not touch widgets. The
// main queue is captured by reference and has to outlive a reading that is still running. The
// controller is looked up only in the second step, back on the main queue, where render() may use
// the widgets.
void SetupHealthWindowController::readSnapshot() {
    readQueue_.async([provider = snapshotProvider_, &queue = mainQueue_,
                      alive = std::weak_ptr<SetupHealthWindowController*>(lifetime_)] {
        auto snapshot = provider();
        queue.async([alive, snapshot = std::move(snapshot)] {
            if (const auto self = alive.lock())
                (*self)->render(snapshot);
        });
    });
}

// Has to run on the main queue's thread, as it creates and replaces widgets. The snapshot is
// stored first because applyHeader() and applyWelcomeTexts() read it from shownSnapshot_ and not
// from an argument.
void SetupHealthWindowController::render(const SetupHealthSnapshot& snapshot) {
    shownSnapshot_ = snapshot;
    std::vector<Row> rows;
    for (const SetupHealthItem& item : snapshot.items) {
        rows.push_back({row(item), false, std::string(toString(item.requirement))});
        if (item.offersReopen)
            rows.push_back({reopenRow(), true, "reopen"});
    }
    replaceRows(std::move(rows));
    applyHeader();
    if (tipsCard_)
        applyWelcomeTexts();
    // Measured with the new rows in place. refresh() gives the next spinner this height, so a
    // value taken before replaceRows() would describe the rows just removed.
    rowsHeight_ = stack_->sizeHint().height();
    sizeWindowToFit();
    VTLog::write(fmt::format("setup health: rendered attention={}", snapshot.attentionCount()));
}

// The live timer is not stopped here. The next liveRead() finds the window hidden and ends the
// chain itself.
void SetupHealthWindowController::closePanel() {
    window_->close();
}

// Stores the choice, then takes the card out of the page. The click comes from a button inside the
// card, so the card is deleted later, but its pointers are cleared at once because other methods
// use tipsCard_ to decide whether the labels can be used.
void SetupHealthWindowController::dismissTips() {
    Preferences::setDidDismissSetupTips(true);
    if (tipsCard_) {
        // Removed from the layout before the window is fitted, so the height of the card is no
        // longer counted although the widget still exists.
        outer_->removeWidget(tipsCard_);
        tipsCard_->deleteLater();
        tipsCard_ = nullptr;
        welcomeLead_ = nullptr;
        welcomeFeatures_.clear();
        welcomeFinish_ = nullptr;
    }
    sizeWindowToFit();
    // The page is now much shorter, so the window is centred again, on the screen it is on and not
    // necessarily the primary one.
    if (const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = window_->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window_->move(frame.topLeft());
    }
    VTLog::write("setup health: welcome card dismissed");
}

void SetupHealthWindowController::reopenClicked() {
    VTLog::write("setup health: Quit & Reopen clicked");
    // The handler may be left empty, in which case the click is only logged.
    if (reopenHandler_)
        reopenHandler_();
}

// Unlike the reopen handler, the action handler is called without a check and so has to be set.
// The reading that follows shows what the action changed; a change that comes about later is
// picked up by the live re-read.
void SetupHealthWindowController::actionClicked(const SetupHealthItem& item) {
    actionHandler_(item);
    refresh();
}

// The flag allows a single chain of ticks. A window closed and opened again within a second finds
// the old chain still running and goes on with it, instead of starting a second one.
void SetupHealthWindowController::startLiveReads() {
    if (liveTimerRunning_)
        return;
    liveTimerRunning_ = true;
    scheduleLiveTick();
}

// Each call arranges one tick, and liveRead() has to ask for the next. The weak pointer lets a
// tick that comes due after destruction do nothing.
void SetupHealthWindowController::scheduleLiveTick() {
    scheduler_.after(std::chrono::seconds(1),
                     [alive = std::weak_ptr<SetupHealthWindowController*>(lifetime_)] {
                         if (const auto self = alive.lock())
                             (*self)->liveRead();
                     });
}

// One tick of the live re-read. A hidden window ends the chain and clears the flag, so that the
// next showWindow() can start a new one.
void SetupHealthWindowController::liveRead() {
    if (!window_->isVisible()) {
        liveTimerRunning_ = false;
        return;
    }
    // The next tick is arranged before the checks below, so a minimized window or a slow reading
    // skips its turn without ending the chain.
    scheduleLiveTick();
    if (window_->isMinimized() || liveReadInFlight_)
        return;
    // Keeps live readings from piling up: if the provider takes three seconds, the ticks in
    // between return early and queue nothing.
    liveReadInFlight_ = true;
    readQueue_.async([provider = snapshotProvider_, &queue = mainQueue_,
                      alive = std::weak_ptr<SetupHealthWindowController*>(lifetime_)] {
        auto snapshot = provider();
        queue.async([alive, snapshot = std::move(snapshot)] {
            const auto self = alive.lock();
            if (!self)
                return;
            SetupHealthWindowController& controller = **self;
            // Cleared before the early return below. Otherwise a window closed during a reading
            // would leave the flag set, and live reading would stay blocked after it is opened
            // again.
            controller.liveReadInFlight_ = false;
            // An equal snapshot leaves the rows alone, so a button is not replaced under the
            // pointer every second. Before the first render shownSnapshot_ is empty and compares
            // unequal, so the result is rendered. A spinner put up by refresh() is not removed by
            // an equal result here; the reading that refresh() queued does that.
            if (!controller.window_->isVisible() || controller.shownSnapshot_ == snapshot)
                return;
            VTLog::write("setup health: live re-read found a change");
            controller.render(snapshot);
        });
    });
}

// Fits the window to the page, up to what the screen allows, and keeps its top edge where it is if
// possible. Call it after any change to rows, texts or the welcome card. The stale layout sizes
// are discarded first, because the height is read right afterwards and not on a later pass of the
// event loop.
void SetupHealthWindowController::sizeWindowToFit() {
    // The card's new rows count now, not once its queued layout request is handled.
    stack_->parentWidget()->updateGeometry();
    outer_->invalidate();
    scrollContent_->adjustSize();
    const int fitting = scrollContent_->sizeHint().height();
    const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    const int available = screen ? screen->availableGeometry().height() : fitting;
    // Leaves 60 of the screen free but does not go below 320. An available height of 1040 gives a
    // cap of 980, while 360 gives 320 and not 300.
    int cap = std::max(available - 60, 320);
    // Shown, the window may stay where the window manager put it: it grows no further down than the
    // screen goes, and the page scrolls instead.
    if (window_->isVisible() && screen) {
        const int decorations = window_->frameGeometry().height() - window_->height();
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. On a screen from 0
        // to 1039, with the frame's top at 500 and decorations of 30, this leaves 1039 + 1 - 500 -
        // 30 = 510 for the content.
        cap = std::min(cap, std::max(screen->availableGeometry().bottom() + 1 -
                                         window_->frameGeometry().top() - decorations,
                                     320));
    }
    const int height = std::min(fitting, cap);
    int width = pageWidth;
    // Scroll bars that take room (not the overlay kind) widen the window when the page scrolls.
    if (fitting > cap && !window_->style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, scroll_))
        width += window_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
    // With the size unchanged nothing is moved either, so a re-read does not disturb where the
    // user has put the window.
    if (window_->width() == width && window_->height() == height)
        return;
    // Taken before the resize, and without the title bar, so the position can be restored
    // afterwards even if resizing moves the window.
    const int top = window_->geometry().top();
    window_->setFixedSize(width, height);
    QRect frame = window_->frameGeometry();
    // move() places the frame, but the remembered top is that of the content, so the title bar's
    // height is subtracted: a content top of 130 below a bar of 30 puts the frame at 100. A hidden
    // window keeps the position it has.
    frame.moveTop(window_->isVisible() ? top - (window_->geometry().top() - frame.top()) : frame.top());
    if (screen) {
        const QRect visible = screen->availableGeometry();
        // Moves a frame that reaches below the screen up, but not beyond its top edge. With a
        // visible area from 0 to 1039, a frame 600 high at 500 ends at 1099 and is moved to 1039 -
        // 600 = 439.
        if (frame.bottom() > visible.bottom())
            frame.moveTop(std::max(visible.top(), visible.bottom() - frame.height()));
    }
    window_->move(frame.topLeft());
}

// A lone row gets no rule from replaceRows(), so the spinner is exactly one entry in rows_.
bool SetupHealthWindowController::isSpinnerShowing() const {
    return rows_.size() == 1 && rows_.front().kind == "spinner";
}

// Lists what is on the page from top to bottom, including "separator", "reopen" and "spinner"
// entries, not just the items.
std::vector<std::string> SetupHealthWindowController::rowKinds() const {
    std::vector<std::string> kinds;
    for (const Row& row : rows_)
        kinds.push_back(row.kind);
    return kinds;
}

// render() stores the requirement's name as the row's kind, which is what is compared here. The
// result is null while the spinner has taken the place of the rows or when the snapshot has no
// such item. The pointer is good only until the next replaceRows().
QWidget* SetupHealthWindowController::itemRowView(SetupHealthRequirement requirement) const {
    for (const Row& row : rows_)
        if (row.kind == toString(requirement))
            return row.view;
    return nullptr;
}

// Returns the capitals the pill displays, not the item's status as it was given, and an empty
// string when there is no such row.
QString SetupHealthWindowController::pillText(SetupHealthRequirement requirement) const {
    const QWidget* view = itemRowView(requirement);
    const auto* pill = view ? view->findChild<QLabel*>(QStringLiteral("pill")) : nullptr;
    return pill ? pill->text() : QString();
}

QString SetupHealthWindowController::detailText(SetupHealthRequirement requirement) const {
    const QWidget* view = itemRowView(requirement);
    const auto* detail = view ? view->findChild<QLabel*>(QStringLiteral("detail")) : nullptr;
    return detail ? detail->text() : QString();
}

// A row without an action still has this button, hidden and without a title, so a result that is
// not null does not mean there is something to do.
QPushButton* SetupHealthWindowController::actionButton(SetupHealthRequirement requirement) const {
    const QWidget* view = itemRowView(requirement);
    return view ? view->findChild<QPushButton*>(QStringLiteral("action")) : nullptr;
}

// Finds the first reopen row, or null if none of the rendered items offers reopening or the
// spinner is showing.
QPushButton* SetupHealthWindowController::reopenButton() const {
    for (const Row& row : rows_)
        if (row.kind == "reopen")
            return row.view->findChild<QPushButton*>(QStringLiteral("reopenButton"));
    return nullptr;
}

// Empty until the first render. During a refresh it still holds the words of the previous
// snapshot, as the spinner replaces only the rows.
QString SetupHealthWindowController::headerSummary() const {
    return headerSummary_->text();
}

// Empty when the welcome card was not built or has been dismissed.
QString SetupHealthWindowController::welcomeFinishText() const {
    return welcomeFinish_ != nullptr ? welcomeFinish_->text() : QString();
}

// Returns the markup made by featureHtml(), with tags and escapes, not the words as they appear.
// Dismissal empties the list, so any index then gives an empty string.
QString SetupHealthWindowController::welcomeFeatureText(std::size_t index) const {
    return index < welcomeFeatures_.size() ? welcomeFeatures_[index]->text() : QString();
}

// Null without a card. tipsCard_ is cleared as soon as the card is dismissed, so the button is not
// handed out while it waits to be deleted.
QPushButton* SetupHealthWindowController::gotItButton() const {
    return tipsCard_ ? tipsCard_->findChild<QPushButton*>(QStringLiteral("gotIt")) : nullptr;
}

} // namespace veltrip
