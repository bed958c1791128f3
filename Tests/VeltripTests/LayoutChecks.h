#pragma once

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace veltrip::testing {

// Shows `window` at its minimum size and checks that no button is narrower than its title and no
// wrapping label is shorter than its text needs.
inline void expectNothingClippedAtMinimumSize(QWidget* window) {
    window->resize(window->minimumSize());
    window->show();
    QApplication::processEvents();
    for (const QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->isVisibleTo(window)) {
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        }
    }
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->isVisibleTo(window) && label->wordWrap() && !label->text().isEmpty()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        }
    }
}

} // namespace veltrip::testing
