#pragma once

#include "Veltrip/AppServices.h"

#include <optional>
#include <string>

class QWidget;

// Puts a support message or bug report on the clipboard, says so, and offers to open it as a ready
// mail in the user's mail program. Nothing is ever sent by the app itself.
namespace veltrip::SupportMailPrompt {

// `url` is the mail link, none when it could not be made; `withDetails` says the body describes this
// computer. The alert is a sheet on `window` when that is shown and carries no sheet yet, else it is
// modal for the whole app. Main thread.
void present(AppServices& services, const std::optional<std::string>& url, const std::string& body,
             bool isReport, bool withDetails, QWidget* window);

// Whether a window-modal alert or dialog is open on `window`.
bool hasSheet(const QWidget* window);

} // namespace veltrip::SupportMailPrompt
