/*
 * Drives the Qt alert presenter through real message boxes and checks which button position, and
 * which text, comes back. Showing an alert blocks until it is closed, so each test first queues an
 * action with whenAlertOpens and then makes the blocking call; the action runs inside the alert's
 * own event loop and closes it by a click or a key press. The answers are positions in the alert's
 * button list, counted from 0. The tests also cover long names, the optional text field and the
 * choice between a window's sheet and an app-wide alert.
 */
#include "VeltripDesktop/QtAlertPresenter.h"

#include "VeltripCore/FileOps/ConflictAlert.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

namespace veltrip {
namespace {

// The escape button is given by position: 3 is "Cancel", the last of the four.
Alert fourButtonAlert() {
    Alert alert;
    alert.messageText = "“a.txt” already exists in “Box”";
    alert.informativeText = "a.txt";
    alert.buttons = {"Keep Both", "Replace", "Skip", "Cancel"};
    alert.escapeButton = 3;
    return alert;
}

// Acts on the alert once it is open and running its own event loop.
void whenAlertOpens(std::function<void(QMessageBox&)> act) {
    // A zero timer fires only when an event loop runs, which here is the alert's own. It therefore
    // has to be queued before the blocking call, and the action must close the alert or that call
    // won't return.
    QTimer::singleShot(0, [act = std::move(act)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        act(*box);
    });
}

// Compares the whole title and gives nullptr when no button has it.
QAbstractButton* buttonTitled(QMessageBox& box, const QString& title) {
    for (auto* button : box.buttons()) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

class QtAlertPresenterTest : public ::testing::Test {
protected:
    // The application is built from these members, so they have to be declared before it.
    int argc = 1;
    char name[8] = "veltrip";
    char* argv[1] = {name};
    QApplication application{argc, argv};
};

TEST_F(QtAlertPresenterTest, AnswersThePositionOfTheClickedButton) {
    QtAlertPresenter presenter;
    for (std::size_t position = 0; position < 4; ++position) {
        const auto alert = fourButtonAlert();
        // Capturing by reference works because the action runs during runModal, while the alert
        // and the position still exist.
        whenAlertOpens([&](QMessageBox& box) {
            EXPECT_EQ(box.text().toStdString(), alert.messageText);
            auto* button = buttonTitled(box, QString::fromStdString(alert.buttons[position]));
            ASSERT_NE(button, nullptr);
            button->click();
        });
        EXPECT_EQ(presenter.runModal(alert), position);
    }
}

TEST_F(QtAlertPresenterTest, ReturnOnTheConflictAlertKeepsBoth) {
    QtAlertPresenter presenter;
    const Alert alert = ConflictAlert::makeAlert({"/src/a.txt"}, "/Box", FileOpKind::copy, std::nullopt);
    whenAlertOpens([](QMessageBox& box) {
        QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // The key goes to the box and not to a button, so it is the alert's default button that
        // answers.
        QApplication::sendEvent(&box, &ret);
    });
    const auto button = presenter.runModal(alert);
    ASSERT_EQ(button, 0u);
    EXPECT_EQ(ConflictAlert::answer({"/src/a.txt"}, button),
              (std::map<std::string, ConflictResolution>{{"/src/a.txt", ConflictResolution::keepBoth}}));
}

TEST_F(QtAlertPresenterTest, ALongNameWrapsInsteadOfWideningTheAlertPastTheScreen) {
    QtAlertPresenter presenter;
    // 251 letters and ".txt" make 255 characters, the usual limit for a file name on Linux, with
    // no space where a line could break.
    const std::string name = std::string(251, 'n') + ".txt";
    const Alert alert = ConflictAlert::makeAlert({"/src/" + name, "/src/<b>bold</b>"}, "/Box",
                                                 FileOpKind::move, std::nullopt);
    whenAlertOpens([&](QMessageBox& box) {
        const QRect screen = box.screen()->availableGeometry();
        EXPECT_LE(box.frameGeometry().width(), screen.width());
        // Every character of the name is still there, and markup in a name is shown as text.
        EXPECT_EQ(box.text().remove(QChar(0x200B)).toStdString(), alert.messageText);
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        box.buttons().front()->click();
    });
    presenter.runModal(alert);
}

TEST_F(QtAlertPresenterTest, EscapePressesTheEscapeButton) {
    QtAlertPresenter presenter;
    whenAlertOpens([](QMessageBox& box) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&box, &escape);
    });
    EXPECT_EQ(presenter.runModal(fourButtonAlert()), 3u);
}

TEST_F(QtAlertPresenterTest, ATextFieldOpensPrefilledAndItsTextComesBackWithTheButton) {
    QtAlertPresenter presenter;
    Alert alert;
    alert.messageText = "Save Rename Preset";
    alert.buttons = {"Save", "Cancel"};
    alert.textField = "Replace “a” with “b”";
    whenAlertOpens([](QMessageBox& box) {
        auto* field = box.findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), QString("Replace “a” with “b”"));
        field->setText("Holiday");
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Return typed in the field presses "Save", so the answer is position 0 with the edited
        // text and not the prefilled one.
        QApplication::sendEvent(field, &enter);
    });
    EXPECT_EQ(presenter.ask(alert), (AlertAnswer{0, "Holiday"}));

    // Without a text field the alert shows no line edit, and the answer's text is empty.
    alert.textField.reset();
    whenAlertOpens([](QMessageBox& box) {
        EXPECT_EQ(box.findChild<QLineEdit*>(), nullptr);
        buttonTitled(box, "Cancel")->click();
    });
    EXPECT_EQ(presenter.ask(alert), (AlertAnswer{1, ""}));
}

TEST_F(QtAlertPresenterTest, ASheetBlocksOnlyItsOwnVisibleWindow) {
    QtAlertPresenter presenter;
    QWidget window;
    // Shown before the alert is made, since only a visible window gets a sheet.
    window.show();
    Alert alert = fourButtonAlert();
    alert.sheetWindow = static_cast<std::uintptr_t>(window.winId());
    whenAlertOpens([&](QMessageBox& box) {
        EXPECT_EQ(box.parentWidget(), &window);
        EXPECT_EQ(box.windowModality(), Qt::WindowModal);
        buttonTitled(box, "Skip")->click();
    });
    EXPECT_EQ(presenter.runModal(alert), 2u);

    // A hidden window takes no sheet: the alert is modal for the whole app.
    window.hide();
    whenAlertOpens([&](QMessageBox& box) {
        EXPECT_EQ(box.parentWidget(), nullptr);
        EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
        buttonTitled(box, "Replace")->click();
    });
    EXPECT_EQ(presenter.runModal(alert), 1u);
}

} // namespace
} // namespace veltrip
