#include "VeltripDesktop/QtAlertPresenter.h"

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

} // namespace

std::optional<std::size_t> QtAlertPresenter::runModal(const Alert& alert) {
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

    box.show();
    box.raise();
    box.activateWindow();
    box.exec();

    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (box.clickedButton() == buttons[i])
            return i;
    }
    return std::nullopt;
}

} // namespace veltrip
