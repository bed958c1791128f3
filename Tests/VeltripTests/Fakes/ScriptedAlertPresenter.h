#pragma once

#include "VeltripPlatform/AlertPresenter.h"

#include <deque>
#include <functional>
#include <vector>

namespace veltrip::testing {

// Answers alerts from a script, in order, and keeps every alert it was shown.
class ScriptedAlertPresenter final : public AlertPresenter {
public:
    // The button to press for the next alert; none closes it without a button.
    void willAnswer(std::optional<std::size_t> button) { answers_.push_back(button); }
    // Runs while the next alert is open, before it is answered.
    void whileOpen(std::function<void()> work) { whileOpen_ = std::move(work); }

    std::optional<std::size_t> runModal(const Alert& alert) override;

    const std::vector<Alert>& shown() const { return shown_; }

private:
    std::deque<std::optional<std::size_t>> answers_;
    std::function<void()> whileOpen_;
    std::vector<Alert> shown_;
};

} // namespace veltrip::testing
