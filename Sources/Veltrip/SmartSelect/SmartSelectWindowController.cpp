/*
 * Runs the Select Matching window: a form of filters, a table of items and buttons that act on the
 * matching rows. The plan holds the items and their states, and the table reads it directly
 * through callbacks. show and the reloads replace the plan's rows through takeSources; refreshPlan
 * must follow, as it judges the rows by the form, reloads the table and sets the status line. A
 * change in a filter calls refreshPlan alone. Actions take their paths from matchedPaths and reach
 * the app through the handlers, apart from Copy Paths, which uses the pasteboard itself.
 */
#include "Veltrip/SmartSelect/SmartSelectWindowController.h"

#include "Veltrip/QtText.h"
#include "Veltrip/ToolWindow/ToolTableModel.h"
#include "Veltrip/ToolWindow/ToolWindow.h"
#include "Veltrip/WindowChrome.h"

#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/References/PathText.h"
#include "VeltripCore/References/ReferenceFormat.h"
#include "VeltripCore/SmartSelect/SmartSelect.h"
#include "VeltripCore/SmartSelect/SmartSelectCriteria.h"
#include "VeltripPlatform/Pasteboard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <locale.h>
#include <malloc.h>

namespace veltrip {

namespace {

using SmartSelect::RowState;

// Used for both reading the date field and showing the Modified column, so a day copied from the
// table can be typed into the filter.
constexpr auto dateFormat = "yyyy-MM-dd";

// The day typed as "yyyy-MM-dd", from its start in the user's time zone.
std::optional<Date> parsedDay(const QString& typed) {
    const QDate day = QDate::fromString(typed, QLatin1String(dateFormat));
    // Text that is incomplete or names no real day, such as "2024-02-30", gives no date.
    if (!day.isValid())
        return std::nullopt;
    // startOfDay also copes with days whose clock change skips midnight. Qt counts milliseconds
    // and Date takes seconds, hence the division.
    return Date::fromUnix(static_cast<double>(day.startOfDay().toMSecsSinceEpoch()) / 1000.0);
}

// Rounds down rather than towards zero, which matters before 1970: half a millisecond before the
// epoch becomes -1 ms, which in UTC is still 1969-12-31, where truncation would give 0 and the
// next day. The day is shown in local time, matching parsedDay.
QString formattedDay(Date date) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(date.unixSeconds() * 1000.0)))
        .toString(QLatin1String(dateFormat));
}

// The switch has no default, so a compiler can warn when RowState gains a value; the last return
// covers a value outside the enumeration.
ToolTone toneOf(RowState state) {
    switch (state) {
    case RowState::matched:
        return ToolTone::label;
    case RowState::filtered:
    case RowState::missing:
        return ToolTone::secondary;
    case RowState::invalidRegex:
        return ToolTone::red;
    }
    return ToolTone::secondary;
}

QString joined(const std::vector<std::string>& texts, const char* separator) {
    QStringList list;
    for (const auto& item : texts)
        list << QString::fromStdString(item);
    return list.join(QLatin1String(separator));
}

// Starts on entry 0, which in each of the three popups is the "Any" choice that currentCriteria
// reads as no filter.
QComboBox* popup(QWidget* parent, const QStringList& items) {
    auto* made = new QComboBox(parent);
    made->addItems(items);
    made->setCurrentIndex(0);
    return made;
}

} // namespace

// The handlers are called later without a check for being empty, so the caller has to set each of
// them.
SmartSelectWindowController::SmartSelectWindowController(Handlers handlers, Pasteboard& pasteboard)
    : handlers_(std::move(handlers)), pasteboard_(pasteboard) {
    // The frame comes first, because buildContent and its helpers make their widgets in the
    // frame's window.
    frame_ = std::make_unique<ToolWindow>(ToolWindow::Frame{.title = "Select Matching",
                                                            .content = {900, 590},
                                                            .minimum = QSize(760, 460),
                                                            .listMinimum = 260,
                                                            .fitted = true});
    buildContent();
    // A closed window shows nothing until the next open brings its own items: a folder of a hundred
    // thousand items is tens of megabytes to hand back, not to keep until then.
    frame_->onClose([this] {
        // The plan is emptied before the reload, so that the model finds zero rows when it asks
        // again; the other way round the table would go on showing the old ones.
        plan_ = {};
        model_->reload();
        frame_->releaseRows();
        ::malloc_trim(0);
    });
}

SmartSelectWindowController::~SmartSelectWindowController() = default;

QLineEdit* SmartSelectWindowController::textField(const QString& placeholder) {
    auto* field = new QLineEdit(frame_->window());
    field->setPlaceholderText(placeholder);
    // Each keystroke filters again. refreshPlan reads the whole form and the table model, so no
    // text may be set on a field until buildContent has made them.
    connect(field, &QLineEdit::textChanged, this, [this] { refreshPlan(); });
    return field;
}

// Takes a member function so that each button can name its action; the lambda drops the checked
// flag that clicked carries.
QPushButton* SmartSelectWindowController::button(const QString& title,
                                                 void (SmartSelectWindowController::*action)()) {
    QPushButton* made = frame_->makeButton(title);
    connect(made, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
    return made;
}

void SmartSelectWindowController::buildContent() {
    QWidget* window = frame_->window();

    nameField_ = textField(QStringLiteral("name contains"));
    extensionField_ = textField(QStringLiteral("jpg, png"));
    regexField_ = textField(QStringLiteral("pattern"));
    dateField_ = textField(QStringLiteral("yyyy-MM-dd"));
    sizeField_ = textField(QStringLiteral("e.g. 5"));
    tagField_ = textField(QStringLiteral("tag name"));
    addTagField_ = textField(QStringLiteral("new tag"));
    datePopup_ = popup(window, {QStringLiteral("Any Date"), QStringLiteral("Modified After"),
                                QStringLiteral("Modified Before")});
    sizePopup_ = popup(
        window, {QStringLiteral("Any Size"), QStringLiteral("At Least MB"), QStringLiteral("At Most MB")});
    kindPopup_ =
        popup(window, {QStringLiteral("Any Kind"), QStringLiteral("Files"), QStringLiteral("Folders")});
    missingOnlyButton_ = new QCheckBox(QStringLiteral("Missing only"), window);
    // Connected after popup() has filled the boxes: adding the first entry changes the current
    // index, and that signal would otherwise run refreshPlan before the table model exists.
    for (QComboBox* box : {datePopup_, sizePopup_, kindPopup_})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { refreshPlan(); });
    connect(missingOnlyButton_, &QCheckBox::toggled, this, [this] { refreshPlan(); });

    frame_->addHeader(
        QStringLiteral("line.3.horizontal.decrease.circle"), QStringLiteral("Select Matching"),
        QStringLiteral("Filter by name, kind, size, date, or tag, then act on every match at once."), 8);
    scopeField_ = new QLabel(window);
    scopeField_->setTextFormat(Qt::PlainText);
    frame_->stack()->addWidget(scopeField_);
    // The layout's own spacing is taken off so that the gap comes to 14 in all: with a spacing of
    // 8, 6 more are added.
    frame_->stack()->addSpacing(14 - frame_->stack()->spacing());

    auto* form = new QWidget;
    auto* grid = new QGridLayout(form);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(7);
    // Places one row of three label and input pairs. A null cell gets an empty widget, so every
    // position in the grid holds a widget.
    const auto row = [grid](int at, QWidget* a, QWidget* b, QWidget* c, QWidget* d, QWidget* e, QWidget* f) {
        int column = 0;
        for (QWidget* cell : {a, b, c, d, e, f})
            grid->addWidget(cell != nullptr ? cell : new QWidget, at, column++);
    };
    row(0, ToolWindow::makeFormLabel(QStringLiteral("Name"), nameField_), nameField_,
        ToolWindow::makeFormLabel(QStringLiteral("Extension"), extensionField_), extensionField_,
        ToolWindow::makeFormLabel(QStringLiteral("Regex"), regexField_), regexField_);
    row(1, ToolWindow::makeFormLabel(QStringLiteral("Date"), datePopup_), datePopup_,
        ToolWindow::makeFormLabel(QStringLiteral("Value"), dateField_), dateField_,
        ToolWindow::makeFormLabel(QStringLiteral("Kind"), kindPopup_), kindPopup_);
    row(2, ToolWindow::makeFormLabel(QStringLiteral("Size"), sizePopup_), sizePopup_,
        ToolWindow::makeFormLabel(QStringLiteral("MB"), sizeField_), sizeField_,
        ToolWindow::makeFormLabel(QStringLiteral("Tag"), tagField_), tagField_);
    row(3, nullptr, missingOnlyButton_, nullptr, nullptr, nullptr, nullptr);
    // Columns 1, 3 and 5 hold the inputs. Fixing their width lines them up across the 4 rows;
    // item->widget() can be used directly because row() filled each cell with a widget.
    for (auto [column, width] : {std::pair{1, 150}, {3, 130}, {5, 150}}) {
        grid->setColumnMinimumWidth(column, width);
        for (int at = 0; at < 4; ++at) {
            if (QLayoutItem* item = grid->itemAtPosition(at, column))
                item->widget()->setFixedWidth(width);
        }
    }
    frame_->addCard(form, false);

    // The callbacks read plan_ at the time of the call and keep no copy, so a change to the plan
    // must be followed by a reload of the model.
    ToolTableModel::Source source;
    source.rowCount = [this] { return static_cast<int>(plan_.rows.size()); };
    source.cell = [this](int index, const std::string& column) -> ToolTableModel::Cell {
        // The table may ask for a row that has gone since its last reload; such an index gets an
        // empty cell instead of reading past the end.
        if (index < 0 || index >= static_cast<int>(plan_.rows.size()))
            return {};
        const auto& row = plan_.rows[std::size_t(index)];
        const auto& item = row.source;
        // Stays empty when the item has no size or date: the test for that column then fails, no
        // later name matches, and the cell is blank rather than showing a zero.
        QString shown;
        if (column == "name")
            shown = QString::fromStdString(ReferenceFormat::name(item.path));
        else if (column == "status")
            shown = qtText(SmartSelect::displayText(row.state));
        else if (column == "kind")
            shown = item.isDirectory ? QStringLiteral("Folder") : QStringLiteral("File");
        else if (column == "size" && item.byteSize)
            shown = QString::fromStdString(ReferenceFormat::humanBytes(*item.byteSize));
        else if (column == "modified" && item.modifiedAt)
            shown = formattedDay(*item.modifiedAt);
        else if (column == "tags")
            shown = joined(item.tagNames, ", ");
        else if (column == "folder")
            shown = QString::fromStdString(ReferenceFormat::parent(item.path));
        // The tone follows the row's state and not the column, so a row has one colour throughout.
        return {shown, toneOf(row.state)};
    };
    // The first text of each column is the id that source.cell compares above. The two must agree,
    // as an id without a branch there gives blank cells.
    model_ = new ToolTableModel(
        {
            {"name", QStringLiteral("Name"), 190},
            {"status", QStringLiteral("Status"), 95},
            {"kind", QStringLiteral("Kind"), 70},
            {"size", QStringLiteral("Size"), 80},
            {"modified", QStringLiteral("Modified"), 115},
            {"tags", QStringLiteral("Tags"), 130},
            {"folder", QStringLiteral("Folder"), 230, Qt::ElideMiddle},
        },
        std::move(source), this);
    tableView_ = frame_->addTable(model_);

    addToShelfButton_ = button(QStringLiteral("Add to Shelf"), &SmartSelectWindowController::addToShelf);
    // Made without a title; the setFileManagerName call on the next line supplies it and so must
    // come after the button exists.
    selectInFileManagerButton_ = button(QString(), &SmartSelectWindowController::selectInFinder);
    setFileManagerName({});
    frame_->addButtonRow(
        {selectInFileManagerButton_, addToShelfButton_,
         button(QStringLiteral("Copy Paths"), &SmartSelectWindowController::copyPaths),
         button(QStringLiteral("Rename Preview"), &SmartSelectWindowController::renamePreview),
         button(QStringLiteral("Move to…"), &SmartSelectWindowController::moveToDestination),
         button(QStringLiteral("Copy to…"), &SmartSelectWindowController::copyToDestination),
         ToolWindow::flexibleSpace});
    addTagField_->setFixedWidth(180);
    frame_->addButtonRow({ToolWindow::makeFormLabel(QStringLiteral("Add Tag"), addTagField_), addTagField_,
                          button(QStringLiteral("Apply Tag"), &SmartSelectWindowController::applyTag),
                          ToolWindow::flexibleSpace,
                          button(QStringLiteral("Refresh"), &SmartSelectWindowController::refresh),
                          button(QStringLiteral("Close"), &SmartSelectWindowController::closePanel)});
    frame_->addStatusLine();
    // The form, the list's minimum and two rows of buttons need more height than the design size
    // gives with this desktop's fonts; never let them overlap.
    useContentMinimumSize(window, QSize(760, 460));
}

void SmartSelectWindowController::setFileManagerName(const FileManagerName& fileManager) {
    selectInFileManagerButton_->setText(qtText("Select in " + fileManager.inTitle()));
}

// Replaces the items but leaves the form as it is, so filters typed earlier apply to the new items
// at once.
void SmartSelectWindowController::show(SmartSelect::Scope scope, const std::string& sourceDescription,
                                       std::vector<SmartSelect::Source> sources) {
    scope_ = scope;
    sourceDescription_ = sourceDescription;
    // Counted before the move, after which the vector's size can no longer be relied on.
    const std::size_t count = sources.size();
    takeSources(std::move(sources));
    if (scope_ == SmartSelect::Scope::folder)
        scopeField_->setText(QStringLiteral("Current folder: %1 \u00B7 %2 item(s)")
                                 .arg(QString::fromStdString(sourceDescription_))
                                 .arg(count));
    else
        scopeField_->setText(QStringLiteral("Selection: %1 item(s)").arg(count));
    refreshPlan();
    frame_->present(nameField_);
}

// Reads the form into criteria. The popup indexes follow the order of the entries in buildContent,
// so reordering those entries means changing the tests here; an index other than 1 or 2 means no
// filter.
SmartSelect::Criteria SmartSelectWindowController::currentCriteria() const {
    SmartSelect::Criteria criteria;
    criteria.nameContains = nameField_->text().toStdString();
    criteria.extensionText = extensionField_->text().toStdString();
    criteria.regexPattern = regexField_->text().toStdString();
    const int date = datePopup_->currentIndex();
    criteria.dateField = date == 1   ? SmartSelect::DateField::modifiedAfter
                         : date == 2 ? SmartSelect::DateField::modifiedBefore
                                     : SmartSelect::DateField::any;
    // The date and size values are filled in whatever their popups say, and are empty when the
    // text cannot be read.
    criteria.dateValue = parsedDay(dateField_->text());
    const int size = sizePopup_->currentIndex();
    criteria.sizeField = size == 1   ? SmartSelect::SizeField::atLeast
                         : size == 2 ? SmartSelect::SizeField::atMost
                                     : SmartSelect::SizeField::any;
    criteria.sizeBytes = megabytes(sizeField_->text().toStdString());
    const int kind = kindPopup_->currentIndex();
    criteria.kind = kind == 1   ? SmartSelect::KindFilter::files
                    : kind == 2 ? SmartSelect::KindFilter::folders
                                : SmartSelect::KindFilter::any;
    criteria.tagContains = tagField_->text().toStdString();
    criteria.includeMissingOnly = missingOnlyButton_->isChecked();
    return criteria;
}

// Judges the rows already in the plan, so typing in a filter does not ask the app to read the
// items again. A given message takes the place of both the regex warning and the match count, even
// while the pattern is invalid.
void SmartSelectWindowController::refreshPlan(const std::optional<std::string>& message) {
    SmartSelect::replan(plan_, currentCriteria());
    model_->reload();
    if (message)
        frame_->setStatus(QString::fromStdString(*message));
    else if (plan_.invalidRegex())
        frame_->setStatus(QStringLiteral("Regex is invalid. Fix the pattern before using result actions."));
    else
        frame_->setStatus(QStringLiteral("%1 of %2 item(s) match. Actions apply only to matched rows.")
                              .arg(plan_.matchedCount())
                              .arg(plan_.rows.size()));
}

// Turns typed megabytes into bytes, with 1 MB as 1048576 bytes: "5" gives 5242880 and "0.5" gives
// 524288. Empty or unreadable text gives no value, while a negative number counts as 0.
std::optional<std::int64_t> SmartSelectWindowController::megabytes(std::string_view typed) {
    const std::string number = Text::trimmed(typed);
    if (number.empty())
        return std::nullopt;
    // Qt sets the process's number format to the user's; a size is always written the C way.
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    char* end = nullptr;
    double value = ::strtod_l(number.c_str(), &end, cLocale);
    // The number has to use up the whole text, so "5 MB" and "1,5" are refused rather than read as
    // 5 and 1.
    if (end != number.c_str() + number.size())
        return std::nullopt;
    // strtod also accepts "nan", which no comparison would catch, so it is tested by name and
    // becomes 0 as well.
    if (std::isnan(value) || value < 0)
        value = 0;
    const double bytes = value * 1048576.0;
    // Converting a value the type cannot hold is undefined; 2^63 is the first such value.
    if (!(bytes < 9223372036854775808.0))
        return std::nullopt;
    // Drops a fraction of a byte. Infinity and sizes from 8796093022208 MB upwards, which is 2^63
    // bytes, have already been turned away.
    return static_cast<std::int64_t>(bytes);
}

// An invalid pattern gives no paths at all, so the actions behave as if nothing matched.
std::vector<std::string> SmartSelectWindowController::matchedPaths() const {
    if (plan_.invalidRegex())
        return {};
    return plan_.matchedPaths();
}

// Shared by the actions that only hand paths to the app. With no matches it puts the given text in
// the status line and returns false. On success it leaves the status alone, so a caller wanting to
// report must do so itself.
bool SmartSelectWindowController::withMatches(const std::string& none, const PathsHandler& handler) {
    const auto paths = matchedPaths();
    if (paths.empty()) {
        refreshPlan(none);
        return false;
    }
    // The list is this method's own copy, so it stays whole even if the handler causes the plan to
    // change.
    handler(paths);
    return true;
}

void SmartSelectWindowController::selectInFinder() {
    withMatches("No matched rows to select.", handlers_.select);
}

void SmartSelectWindowController::addToShelf() {
    // withMatches does not report how many paths it passed on, so the number for the message is
    // taken first, from the same unchanged plan.
    const auto count = matchedPaths().size();
    if (withMatches("No matched rows to add.", handlers_.addToShelf))
        refreshPlan("Added " + std::to_string(count) + " matched item(s) to the Shelf.");
}

void SmartSelectWindowController::copyPaths() {
    const auto paths = matchedPaths();
    if (paths.empty()) {
        refreshPlan("No matched rows to copy.");
        return;
    }
    // Unlike the reference command, no test for existence is passed here, and the message speaks
    // only of paths left out.
    const auto copyable = PathText::split(paths);
    // When no path can be put into text, the pasteboard keeps what it held and the message says
    // that 0 were copied. With 5 matches of which 2 are left out, it says 3, followed by the note.
    if (!copyable.text.empty())
        pasteboard_.setString(ReferenceFormat::paths(copyable.text));
    std::string message = "Copied " + std::to_string(copyable.text.size()) + " matched path(s).";
    if (copyable.leftOut > 0)
        message += " " + PathText::clipboardNote(copyable.leftOut);
    refreshPlan(message);
}

void SmartSelectWindowController::renamePreview() {
    withMatches("No matched rows to rename.", handlers_.rename);
}

void SmartSelectWindowController::moveToDestination() {
    withMatches("No matched rows to move.", handlers_.move);
}

void SmartSelectWindowController::copyToDestination() {
    withMatches("No matched rows to copy.", handlers_.copy);
}

// Needs matches first and a tag second, so with neither the message is about the matches.
// Surrounding spaces are trimmed, and a tag of nothing but spaces counts as empty.
void SmartSelectWindowController::applyTag() {
    const std::string tag = Text::trimmed(addTagField_->text().toStdString());
    const auto paths = matchedPaths();
    if (paths.empty()) {
        refreshPlan("No matched rows to tag.");
        return;
    }
    if (tag.empty()) {
        refreshPlan("Enter a tag before applying.");
        return;
    }
    const int tagged = handlers_.tag(paths, tag);
    // The tags have changed on disk, so the facts are read again before filtering; a tag filter
    // may now match other rows. The message still counts the paths taken before the change, for
    // example "Tagged 2 of 3".
    reloadMetadata();
    refreshPlan("Tagged " + std::to_string(tagged) + " of " + std::to_string(paths.size()) +
                " matched item(s).");
}

// Reads the facts of the listed items again but does not list the folder anew, so files added
// since the window was filled do not appear.
void SmartSelectWindowController::refresh() {
    reloadMetadata();
    refreshPlan();
}

void SmartSelectWindowController::closePanel() {
    frame_->close();
}

// Covers all rows and not just the matches, because new facts can change which rows match. The
// paths are copied out first, as takeSources clears the rows they come from. Callers follow with
// refreshPlan to bring the states up to date.
void SmartSelectWindowController::reloadMetadata() {
    std::vector<std::string> paths;
    paths.reserve(plan_.rows.size());
    for (const auto& row : plan_.rows)
        paths.push_back(row.source.path);
    takeSources(handlers_.refresh(paths));
}

void SmartSelectWindowController::takeSources(std::vector<SmartSelect::Source> sources) {
    // The old items go before the new ones come: a folder of a million items is held once.
    plan_.rows.clear();
    // clear() keeps the vector's capacity, so this asks for the old storage to be released before
    // room for the new rows is reserved.
    plan_.rows.shrink_to_fit();
    plan_.rows.reserve(sources.size());
    // Every row starts as filtered, which is a starting value only: until refreshPlan has judged
    // the rows, none of them is marked as matched.
    for (auto& source : sources)
        plan_.rows.push_back({std::move(source), SmartSelect::RowState::filtered});
}

QWidget* SmartSelectWindowController::window() const {
    return frame_->window();
}

QString SmartSelectWindowController::statusText() const {
    return frame_->statusText();
}

QString SmartSelectWindowController::scopeText() const {
    return scopeField_->text();
}

} // namespace veltrip
