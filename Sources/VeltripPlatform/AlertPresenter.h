#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltrip {

// A modal question with a row of buttons.
struct Alert {
    enum class Style { informational, warning, critical };

    Style style = Style::warning;
    std::string messageText;
    std::string informativeText;
    // In order, first button first.
    std::vector<std::string> buttons;
    // The button Return presses; none when Return presses nothing.
    std::optional<std::size_t> defaultButton = 0;
    // The button Escape presses; none when Escape only closes the alert.
    std::optional<std::size_t> escapeButton;
    // A one-line text field under the texts, holding this text when the alert opens; none for no field.
    std::optional<std::string> textField;
    // The native id of the window the alert is attached to as a sheet, modal for that window only; none
    // for an alert modal for the whole app.
    std::optional<std::uintptr_t> sheetWindow;
    // The grey hint the empty field shows.
    std::string textFieldPlaceholder;
};

// How an alert was closed.
struct AlertAnswer {
    // The position of the button that closed it; none when it was closed any other way.
    std::optional<std::size_t> button;
    // What the text field held when the alert closed; empty without a field.
    std::string text;

    bool operator==(const AlertAnswer&) const = default;
};

// Shows alerts modally. The app's asks the desktop; tests script the answers.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    // Main thread only; returns when the alert closes.
    virtual AlertAnswer ask(const Alert& alert) = 0;
    // For alerts without a text field: only the button.
    std::optional<std::size_t> runModal(const Alert& alert) { return ask(alert).button; }
};

} // namespace veltrip
