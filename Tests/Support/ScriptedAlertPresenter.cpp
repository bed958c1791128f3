/*
 * Records each alert, runs any pending work, then takes the next scripted answer.
 */
#include "ScriptedAlertPresenter.h"

#include <gtest/gtest.h>

namespace veltrip::testing {

AlertAnswer ScriptedAlertPresenter::ask(const Alert& alert) {
    shown_.push_back(alert);
    // Emptied before it runs, so an alert raised by the work does not start it again. The work may
    // also still script this alert's answer.
    if (auto work = std::exchange(whileOpen_, nullptr))
        work();
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected alert: " << alert.messageText;
        return {};
    }
    Scripted scripted = answers_.front();
    answers_.pop_front();
    if (scripted.typed && !alert.textField)
        ADD_FAILURE() << "text typed into an alert without a field: " << alert.messageText;
    AlertAnswer answer{scripted.button, {}};
    if (alert.textField)
        answer.text = scripted.typed.value_or(*alert.textField);
    return answer;
}

} // namespace veltrip::testing
