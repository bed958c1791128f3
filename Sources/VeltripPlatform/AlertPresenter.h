#pragma once

#include <cstddef>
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
};

// Shows alerts modally. The app's asks the desktop; tests script the answers.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    // Main thread only; returns when the alert closes. The position of the button that closed it,
    // none when it was closed any other way.
    virtual std::optional<std::size_t> runModal(const Alert& alert) = 0;
};

} // namespace veltrip
