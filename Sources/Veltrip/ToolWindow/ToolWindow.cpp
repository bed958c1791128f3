/*
 * Builds the common frame of the tool windows: one vertical stack to which the owner adds a
 * header, cards, a table, a button row and a status line, in the order they should appear. The
 * table gets a delegate that draws editable cells as text fields and takes each column's way of
 * cutting texts from the model. Closing only hides the window, so present and close can alternate
 * for as long as the ToolWindow lives. list_ and statusField_ are set by addTable and
 * addStatusLine, and the methods that use them depend on those calls.
 */
#include "Veltrip/ToolWindow/ToolWindow.h"

#include "Veltrip/FlagshipCardView.h"
#include "Veltrip/Fonts.h"
#include "Veltrip/ToolWindow/ToolTableModel.h"
#include "Veltrip/WindowChrome.h"
#include "Veltrip/WindowSpaceRepair.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace veltrip {

namespace {

// Each column cuts its texts its own way; the view alone knows only one way. A cell that takes
// typing is drawn as a bordered text field in every row, so the user sees where to type without a
// widget per row, and is edited in a real field of the same place and look.
class ToolCellDelegate final : public QStyledItemDelegate {
public:
    ToolCellDelegate(ToolTableModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

    // A read-only cell is left to the base class. An editable one is drawn in three layers: the
    // cell with its background and selection but no text, the field's frame, and the text inside
    // the frame.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!(index.flags() & Qt::ItemIsEditable)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QString text = cell.text;
        // Blanked so that the style does not draw the text a second time beneath the field.
        cell.text.clear();
        QStyle* style = cell.widget != nullptr ? cell.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);

        QStyleOptionFrame field;
        field.rect = fieldRect(option.rect);
        field.palette = option.palette;
        field.state = QStyle::State_Sunken | (option.state & QStyle::State_Enabled);
        field.lineWidth = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &field, cell.widget);
        field.midLineWidth = 0;
        field.features = QStyleOptionFrame::None;
        style->drawPrimitive(QStyle::PE_PanelLineEdit, &field, painter, cell.widget);

        const QRect textRect =
            style->subElementRect(QStyle::SE_LineEditContents, &field, cell.widget).adjusted(2, 0, -2, 0);
        // The view draws its other cells with the same painter, so the font and the pen have to be
        // put back.
        painter->save();
        painter->setFont(cell.font);
        // The row's tone (red for a blocked row) came in as the cell's text colour.
        painter->setPen(cell.palette.color(QPalette::Text));
        // Text in a field is cut at the end, whatever the column's own elide mode says.
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                          cell.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width()));
        painter->restore();
    }

    // Only the bare field is made here; the base class fills it from the model's EditRole and
    // hands the typed text to setData.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* field = new QLineEdit(parent);
        field->setFrame(true);
        return field;
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        // The same rectangle as in paint, so the text does not jump when editing starts.
        editor->setGeometry(fieldRect(option.rect));
    }

protected:
    // Used by the base class when it paints and by paint above, so both get the column's elide
    // mode. The base call comes first, as it fills in the text, the font and the colour of the
    // row's tone.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() < static_cast<int>(model_->columns().size()))
            option->textElideMode = model_->columns()[index.column()].elide;
    }

private:
    // Leaves a small gap around the field: a cell of 100 by 24 gives a field of 96 by 22.
    static QRect fieldRect(const QRect& cell) { return cell.adjusted(2, 1, -2, -1); }

    ToolTableModel* model_;
};

void paintTone(QLabel* label, ToolTone tone) {
    QPalette palette = label->palette();
    // The colour comes from the application's palette and not from the label's own, which may
    // still hold an earlier tone: a label once red would otherwise stay red when set back to
    // plain.
    palette.setColor(QPalette::WindowText, toolToneColor(tone, QGuiApplication::palette()));
    label->setPalette(palette);
}

} // namespace

ToolWindow::ToolWindow(const Frame& frame) : frame_(frame) {
    window_ = new PanelWindow;
    window_->setWindowTitle(frame.title);
    // The window is reused after closing, so Qt must not delete it then; the destructor does that.
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    window_->resize(frame.content);
    // With a minimum the user can resize the window; without one it is fixed at the content size.
    if (frame.minimum)
        window_->setMinimumSize(*frame.minimum);
    else
        window_->setFixedSize(frame.content);

    stack_ = new QVBoxLayout(window_);
    stack_->setContentsMargins(frame.margins);
    stack_->setSpacing(12);

    // Centred once; later shows keep wherever the user left it.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // Half the content size is taken off the centre of the usable area: for a centre at 960,
        // 540 and a content of 520 by 460 the window goes to 700, 310. Without a screen it is not
        // moved.
        const QRect visible = screen->availableGeometry();
        window_->move(visible.center() - QPoint(frame.content.width() / 2, frame.content.height() / 2));
    }
}

ToolWindow::~ToolWindow() {
    // Takes the child widgets along, so pointers handed out by addTable, addStatusLine or
    // makeButton are dead after this.
    delete window_.data();
}

void ToolWindow::addHeader(const QString& symbol, const QString& title, const QString& subtitle,
                           int spacingAfter) {
    stack_->addWidget(makeWindowHeader(symbol, title, subtitle));
    // The stack already puts its own spacing after the header, so only the difference is added:
    // with a spacing of 12, asking for 20 adds 8.
    stack_->addSpacing(spacingAfter - stack_->spacing());
}

void ToolWindow::addCard(QWidget* content, bool stretchContent) {
    stack_->addWidget(new FlagshipCardView(content, 14, stretchContent, window_));
}

// The view does not take ownership of the model, which has to be kept alive by its owner. list_
// remembers one table only, the last one added.
QTableView* ToolWindow::addTable(ToolTableModel* model) {
    list_ = new QTableView(window_);
    list_->setModel(model);
    list_->setItemDelegate(new ToolCellDelegate(model, list_));
    list_->setAlternatingRowColors(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A field takes typing on the first click into it, as a field does.
    list_->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                           QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setFrameShape(QFrame::StyledPanel);
    useRowHeader();
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->horizontalHeader()->setHighlightSections(false);
    list_->setWordWrap(false);
    // The columns exist only once the model is set, so the widths come after setModel. They are
    // starting widths, and the last column stretches to fill what is left.
    for (std::size_t column = 0; column < model->columns().size(); ++column)
        list_->setColumnWidth(static_cast<int>(column), model->columns()[column].width);
    list_->setMinimumHeight(frame_.listMinimum);
    // The stretch factor gives the table the spare height when the window grows.
    stack_->addWidget(list_, 1);
    return list_;
}

// Kept apart because these settings belong to the header object and are lost when releaseRows
// replaces it. Fixed sizing spares the view from measuring the contents of every row.
void ToolWindow::useRowHeader() {
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

// Needs a table, so addTable must have run before.
void ToolWindow::releaseRows() {
    // A megabyte and a half for a hundred thousand rows; a fresh header holds nothing. The table
    // deletes the one it replaces.
    list_->setVerticalHeader(new QHeaderView(Qt::Vertical, list_));
    useRowHeader();
}

QHBoxLayout* ToolWindow::addButtonRow(std::initializer_list<QWidget*> items) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    for (QWidget* item : items) {
        // The marker is compared by address and becomes a stretch. Placed first, as in a row of
        // space, Cancel and Tidy, it pushes the buttons to the right.
        if (item == flexibleSpace)
            row->addStretch(1);
        else
            row->addWidget(item, 0, Qt::AlignVCenter);
    }
    stack_->addLayout(row);
    return row;
}

QLabel* ToolWindow::addStatusLine() {
    statusField_ = new QLabel(window_);
    statusField_->setTextFormat(Qt::PlainText);
    statusField_->setObjectName(QStringLiteral("statusField"));
    statusField_->setFont(Fonts::small(statusField_->font()));
    statusField_->setWordWrap(true);
    // Room for two lines: a line spacing of 15 gives a limit of 32, so a long status cannot push
    // the rest of the window around.
    statusField_->setMaximumHeight(statusField_->fontMetrics().lineSpacing() * 2 + 2);
    statusField_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Uses the tone of an earlier setStatus, if there was one; its text was not kept.
    paintTone(statusField_, statusTone_);
    stack_->addWidget(statusField_);
    return statusField_;
}

QPushButton* ToolWindow::makeButton(const QString& title) {
    auto* button = new QPushButton(title, window_);
    // In a dialog, Qt would otherwise let a focused button become the default one and take the
    // Return key from the button chosen in setReturnButton.
    button->setAutoDefault(false);
    return button;
}

QLabel* ToolWindow::makeFormLabel(const QString& text, QWidget* control) {
    // Made without a parent; it belongs to the caller until a layout of a window takes it in.
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    paintTone(label, ToolTone::secondary);
    if (control != nullptr) {
        // The buddy relates the two; the name holds wherever the layout puts them.
        label->setBuddy(control);
        control->setAccessibleName(text);
    }
    return label;
}

void ToolWindow::setReturnButton(QPushButton* button) {
    button->setDefault(true);
    window_->setReturnButton(button);
}

void ToolWindow::setEscapeButton(QPushButton* button) {
    window_->setEscapeButton(button);
}

void ToolWindow::setStatus(const QString& text, ToolTone tone) {
    // Remembered even when there is no status line yet, so that addStatusLine can start with it.
    statusTone_ = tone;
    if (statusField_ == nullptr)
        return;
    statusField_->setText(text);
    paintTone(statusField_, tone);
}

QString ToolWindow::statusText() const {
    return statusField_ == nullptr ? QString() : statusField_->text();
}

// Does nothing unless the frame asks for fitting and there is a table whose height can give way.
void ToolWindow::fitToScreen() {
    if (frame_.fitted && list_ != nullptr)
        fitInsideVisibleScreen(window_, list_, fitFloor);
}

// The fit before showing keeps the window from first appearing too large. Focus is set after
// activation, and without a focus widget it stays where it was.
void ToolWindow::present(QWidget* focus) {
    fitToScreen();
    WindowSpaceRepair::joinAllSpaces(window_);
    window_->orderFrontRegardless();
    // The window manager's frame is known only once the window is shown.
    fitToScreen();
    window_->activateWindow();
    if (focus != nullptr)
        focus->setFocus(Qt::OtherFocusReason);
}

void ToolWindow::close() {
    window_->close();
}

void ToolWindow::onClose(std::function<void()> action) {
    // Each call adds a further action and replaces none. With the window as context the connection
    // ends when the window is deleted; until then, whatever the action captures must stay alive.
    QObject::connect(window_, &PanelWindow::willClose, window_, std::move(action));
}

} // namespace veltrip
