/*
 * Records the alert, runs the pending work, then takes the next answer; an alert without a
 * scripted answer fails the test and returns nullopt.
 */
#include "Fakes/ScriptedAlertPresenter.h"

#include <gtest/gtest.h>

namespace veltrip::testing {

std::optional<std::size_t> ScriptedAlertPresenter::runModal(const Alert& alert) {
    shown_.push_back(alert);
    // The exchange empties the slot first, so the work runs for one alert only.
    if (auto work = std::exchange(whileOpen_, nullptr))
        work();
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected alert: " << alert.messageText;
        return std::nullopt;
    }
    auto answer = answers_.front();
    answers_.pop_front();
    return answer;
}

} // namespace veltrip::testing
