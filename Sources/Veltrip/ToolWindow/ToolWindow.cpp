#include "Veltrip/ToolWindow/ToolWindow.h"

#include "Veltrip/FlagshipCardView.h"
#include "Veltrip/ToolWindow/ToolTableModel.h"
#include "Veltrip/WindowChrome.h"
#include "Veltrip/WindowSpaceRepair.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace veltrip {

namespace {

// Each column cuts its texts its own way; the view alone knows only one way.
class ColumnElideDelegate final : public QStyledItemDelegate {
public:
    ColumnElideDelegate(ToolTableModel* model, QObject* parent)
        : QStyledItemDelegate(parent), model_(model) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() < static_cast<int>(model_->columns().size()))
            option->textElideMode = model_->columns()[index.column()].elide;
    }

private:
    ToolTableModel* model_;
};

QFont smallFont(QFont font) {
    font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}

void paintTone(QLabel* label, ToolTone tone) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, toolToneColor(tone, QGuiApplication::palette()));
    label->setPalette(palette);
}

} // namespace

ToolWindow::ToolWindow(const Frame& frame) : frame_(frame) {
    window_ = new PanelWindow;
    window_->setWindowTitle(frame.title);
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    window_->resize(frame.content);
    if (frame.minimum)
        window_->setMinimumSize(*frame.minimum);
    else
        window_->setFixedSize(frame.content);

    stack_ = new QVBoxLayout(window_);
    stack_->setContentsMargins(frame.margins);
    stack_->setSpacing(12);

    // Centred once; later shows keep wherever the user left it.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect visible = screen->availableGeometry();
        window_->move(visible.center() - QPoint(frame.content.width() / 2, frame.content.height() / 2));
    }
}

ToolWindow::~ToolWindow() {
    delete window_.data();
}

void ToolWindow::addHeader(const QString& symbol, const QString& title, const QString& subtitle,
                           int spacingAfter) {
    stack_->addWidget(makeWindowHeader(symbol, title, subtitle));
    stack_->addSpacing(spacingAfter - stack_->spacing());
}

void ToolWindow::addCard(QWidget* content, bool stretchContent) {
    stack_->addWidget(new FlagshipCardView(content, 14, stretchContent, window_));
}

QTableView* ToolWindow::addTable(ToolTableModel* model) {
    list_ = new QTableView(window_);
    list_->setModel(model);
    list_->setItemDelegate(new ColumnElideDelegate(model, list_));
    list_->setAlternatingRowColors(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                           QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setFrameShape(QFrame::StyledPanel);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->horizontalHeader()->setHighlightSections(false);
    list_->setWordWrap(false);
    for (std::size_t column = 0; column < model->columns().size(); ++column)
        list_->setColumnWidth(static_cast<int>(column), model->columns()[column].width);
    list_->setMinimumHeight(frame_.listMinimum);
    stack_->addWidget(list_, 1);
    return list_;
}

QHBoxLayout* ToolWindow::addButtonRow(std::initializer_list<QWidget*> items) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    for (QWidget* item : items) {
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
    statusField_->setObjectName(QStringLiteral("statusField"));
    statusField_->setFont(smallFont(statusField_->font()));
    statusField_->setWordWrap(true);
    statusField_->setMaximumHeight(statusField_->fontMetrics().lineSpacing() * 2 + 2);
    statusField_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    paintTone(statusField_, statusTone_);
    stack_->addWidget(statusField_);
    return statusField_;
}

QPushButton* ToolWindow::makeButton(const QString& title) {
    auto* button = new QPushButton(title, window_);
    button->setAutoDefault(false);
    return button;
}

QLabel* ToolWindow::makeFormLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    paintTone(label, ToolTone::secondary);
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
    statusTone_ = tone;
    if (statusField_ == nullptr)
        return;
    statusField_->setText(text);
    paintTone(statusField_, tone);
}

QString ToolWindow::statusText() const {
    return statusField_ == nullptr ? QString() : statusField_->text();
}

void ToolWindow::fitToScreen() {
    if (frame_.fitted && list_ != nullptr)
        fitInsideVisibleScreen(window_, list_, fitFloor);
}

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
    QObject::connect(window_, &PanelWindow::willClose, window_, std::move(action));
}

} // namespace veltrip
