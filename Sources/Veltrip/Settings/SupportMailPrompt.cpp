/*
 * Copies the support text to the clipboard, then shows an alert whose buttons depend on whether a
 * mail link and a program to open it exist. A second alert appears only when the user chose the
 * mail program and opening the link failed.
 */
#include "Veltrip/Settings/SupportMailPrompt.h"

#include "VeltripCore/Support/SupportCopiedBox.h"

#include <QWidget>

namespace veltrip::SupportMailPrompt {

bool hasSheet(const QWidget* window) {
    // findChildren searches the whole widget tree, so ordinary controls turn up too; isWindow
    // keeps only top-level ones. `window` must not be null; present checks that first.
    for (const QWidget* child : window->findChildren<QWidget*>()) {
        if (child->isWindow() && child->isVisible() && child->windowModality() == Qt::WindowModal)
            return true;
    }
    return false;
}

void present(AppServices& services, const std::optional<std::string>& url, const std::string& body,
             bool isReport, bool withDetails, QWidget* window) {
    services.pasteboard.setString(body);
    const std::optional<std::string> mailApp =
        url ? services.workspace.applicationNameToOpenURL(*url) : std::nullopt;

    Alert alert;
    // The text is already on the clipboard: nothing went wrong, the alert only tells where it is.
    alert.style = Alert::Style::informational;
    alert.messageText = SupportCopiedBox::title(isReport);
    alert.informativeText = SupportCopiedBox::text(isReport, withDetails, mailApp);
    if (mailApp) {
        alert.buttons = {"Open in " + *mailApp, "Done"};
        alert.escapeButton = 1;
    } else {
        alert.buttons = {"Done"};
    }
    alert.defaultButton = 0;
    if (window != nullptr && window->isVisible() && !hasSheet(window))
        alert.sheetWindow = static_cast<std::uintptr_t>(window->winId());

    const auto answer = services.alerts.runModal(alert);
    // Index 0 is the mail button only when a mail program was found; otherwise it is Done, so the
    // answer alone cannot decide.
    if (answer != 0u || !mailApp || !url)
        return;
    if (services.workspace.openURL(*url))
        return;
    Alert failure;
    failure.messageText = "The mail app did not open";
    failure.informativeText = SupportCopiedBox::mailAppDidNotOpenText();
    failure.buttons = {"OK"};
    services.alerts.runModal(failure);
}

} // namespace veltrip::SupportMailPrompt
