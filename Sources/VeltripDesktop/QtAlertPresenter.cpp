#include "VeltripDesktop/QtAlertPresenter.h"

#include "VeltripDesktop/ControlTitle.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBoundaryFinder>

#include <vector>

namespace veltrip {

namespace {

QMessageBox::Icon iconFor(Alert::Style style) {
    switch (style) {
    case Alert::Style::informational:
        return QMessageBox::Information;
    case Alert::Style::warning:
        return QMessageBox::Warning;
    case Alert::Style::critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// A message box has no place for a text field of its own: the field goes in the row of the button
// box, which moves down one row.
QLineEdit* addTextField(QMessageBox& box, const std::string& text, const std::string& placeholder) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    auto* buttonBox = box.findChild<QDialogButtonBox*>();
    if (grid == nullptr || buttonBox == nullptr)
        return nullptr;
    int row = 0;
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;
    grid->getItemPosition(grid->indexOf(buttonBox), &row, &column, &rowSpan, &columnSpan);
    grid->removeWidget(buttonBox);

    auto* field = new QLineEdit(QString::fromStdString(text), &box);
    field->setObjectName(QStringLiteral("alertTextField"));
    field->setPlaceholderText(QString::fromStdString(placeholder));
    // No label stands beside it: a screen reader names it as the placeholder reads.
    field->setAccessibleName(
        QString::fromStdString(placeholder.empty() ? box.text().toStdString() : placeholder));
    field->setMinimumSize(300, 24);
    field->selectAll();
    grid->addWidget(field, row, 1, 1, columnSpan - 1);
    grid->addWidget(buttonBox, row + 1, column, rowSpan, columnSpan);
    return field;
}

// Names may run to 255 bytes without a blank, and a message box wraps only where a line may break: a
// long name would stretch it past the screen's edge. An invisible break opportunity every few dozen
// characters of such a run lets it wrap; shorter words are left as they are.
QString wrappable(const std::string& text) {
    constexpr int longestRun = 32;
    const QString source = QString::fromStdString(text);
    QString result;
    result.reserve(source.size());
    int run = 0;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, source);
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end != -1; end = graphemes.toNextBoundary()) {
        const QString grapheme = source.mid(start, end - start);
        run = grapheme.front().isSpace() ? 0 : run + 1;
        if (run > longestRun) {
            result += QChar(0x200B);
            run = 1;
        }
        result += grapheme;
        start = end;
    }
    return result;
}

} // namespace

AlertAnswer QtAlertPresenter::ask(const Alert& alert) {
    // A sheet belongs to its window and blocks only that window; a window that has gone or is hidden
    // gets an alert modal for the whole app instead.
    QWidget* sheetParent = alert.sheetWindow ? QWidget::find(static_cast<WId>(*alert.sheetWindow)) : nullptr;
    if (sheetParent != nullptr && !sheetParent->isVisible())
        sheetParent = nullptr;
    QMessageBox box(sheetParent);
    if (sheetParent != nullptr)
        box.setWindowModality(Qt::WindowModal);
    box.setIcon(iconFor(alert.style));
    // Names are shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(wrappable(alert.messageText));
    box.setInformativeText(wrappable(alert.informativeText));
    if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    // The app has no main window: the alert must not hide behind the file manager. A sheet stays with
    // its window.
    if (sheetParent == nullptr)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);

    std::vector<QPushButton*> buttons;
    for (const auto& title : alert.buttons) {
        // One role for all keeps the buttons in the order given on every desktop style.
        auto* button = box.addButton(ControlTitle::literal(title), QMessageBox::ActionRole);
        button->setAutoDefault(false);
        buttons.push_back(button);
    }
    if (alert.defaultButton && *alert.defaultButton < buttons.size())
        box.setDefaultButton(buttons[*alert.defaultButton]);
    if (alert.escapeButton && *alert.escapeButton < buttons.size())
        box.setEscapeButton(buttons[*alert.escapeButton]);

    QLineEdit* field =
        alert.textField ? addTextField(box, *alert.textField, alert.textFieldPlaceholder) : nullptr;

    box.show();
    box.raise();
    box.activateWindow();
    if (field != nullptr)
        field->setFocus();
    box.exec();

    AlertAnswer answer;
    if (field != nullptr)
        answer.text = field->text().toStdString();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (box.clickedButton() == buttons[i])
            answer.button = i;
    }
    return answer;
}

} // namespace veltrip
