#pragma once

#include "VeltripPlatform/AlertPresenter.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltrip::testing {

// Answers alerts from a script, in order, and keeps every alert it was shown.
class ScriptedAlertPresenter final : public AlertPresenter {
public:
    // The button to press for the next alert; none closes it without a button. An alert with a text
    // field gives back the field's text as it opened.
    void willAnswer(std::optional<std::size_t> button) { answers_.push_back({button, std::nullopt}); }
    // The same after typing `text` into the alert's text field.
    void willAnswer(std::optional<std::size_t> button, std::string text) {
        answers_.push_back({button, std::move(text)});
    }
    // Runs while the next alert is open, before it is answered.
    void whileOpen(std::function<void()> work) { whileOpen_ = std::move(work); }

    AlertAnswer ask(const Alert& alert) override;

    const std::vector<Alert>& shown() const { return shown_; }

private:
    struct Scripted {
        std::optional<std::size_t> button;
        std::optional<std::string> typed;
    };
    std::deque<Scripted> answers_;
    std::function<void()> whileOpen_;
    std::vector<Alert> shown_;
};

} // namespace veltrip::testing
