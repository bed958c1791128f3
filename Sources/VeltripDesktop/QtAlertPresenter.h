#pragma once

#include "VeltripPlatform/AlertPresenter.h"

namespace veltrip {

// Alerts as QMessageBox dialogs kept above other windows.
class QtAlertPresenter final : public AlertPresenter {
public:
    AlertAnswer ask(const Alert& alert) override;
};

} // namespace veltrip
