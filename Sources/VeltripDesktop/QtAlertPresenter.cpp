#include "VeltripDesktop/QtAlertPresenter.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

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
QLineEdit* addTextField(QMessageBox& box, const std::string& text) {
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
    field->setMinimumSize(300, 24);
    field->selectAll();
    grid->addWidget(field, row, 1, 1, columnSpan - 1);
    grid->addWidget(buttonBox, row + 1, column, rowSpan, columnSpan);
    return field;
}

} // namespace

AlertAnswer QtAlertPresenter::ask(const Alert& alert) {
    QMessageBox box;
    box.setIcon(iconFor(alert.style));
    box.setText(QString::fromStdString(alert.messageText));
    box.setInformativeText(QString::fromStdString(alert.informativeText));
    // The app has no main window: the alert must not hide behind the file manager.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);

    std::vector<QPushButton*> buttons;
    for (const auto& title : alert.buttons) {
        // One role for all keeps the buttons in the order given on every desktop style.
        auto* button = box.addButton(QString::fromStdString(title), QMessageBox::ActionRole);
        button->setAutoDefault(false);
        buttons.push_back(button);
    }
    if (alert.defaultButton && *alert.defaultButton < buttons.size())
        box.setDefaultButton(buttons[*alert.defaultButton]);
    if (alert.escapeButton && *alert.escapeButton < buttons.size())
        box.setEscapeButton(buttons[*alert.escapeButton]);

    QLineEdit* field = alert.textField ? addTextField(box, *alert.textField) : nullptr;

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
