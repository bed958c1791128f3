#pragma once

#include "VeltripCore/FileOps/FileOpReport.h"
#include "VeltripCore/FileOps/ResultHUDContent.h"
#include "VeltripPlatform/Scheduler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QWidget;

namespace veltrip {

class ElidingLabel;

// The button a notice may carry in place of Undo.
struct NoticeAction {
    std::string title;
    std::string symbolName;
    std::function<void()> perform;
};

// The small floating notice in the top-right corner that says how a file job
// ended, offers Undo when it can be undone, and goes away by itself unless the
// pointer rests on it. One for the app.
class ResultHUDWindowController {
public:
    explicit ResultHUDWindowController(Scheduler& scheduler);
    ~ResultHUDWindowController();
    ResultHUDWindowController(const ResultHUDWindowController&) = delete;
    ResultHUDWindowController& operator=(const ResultHUDWindowController&) = delete;

    // A job's result. An empty report list changes nothing, not even a notice
    // already up.
    void show(const std::string& kind, const std::vector<FileOpExecutor::FileOpReport>& reports,
              std::function<void()> undoAction, const std::optional<std::string>& receipt,
              bool receiptIsWarning);
    // A short message that is not a job result; its action takes the Undo
    // button's place.
    void showNotice(const std::string& symbolName, HUDTint tint, const std::string& title,
                    const std::string& detail, std::optional<NoticeAction> action);
    // Some of the selected paths were left out (`detail` says which and why), as a warning.
    void showLeftOutNotice(const std::string& title, const std::string& detail);
    // The close button.
    void close();
    // The Undo (or action) button: hides the notice, then runs the action once.
    void performUndo();
    // Ctrl+Z in any of the app's windows while a job's result with Undo shows (a text field with the
    // keyboard undoes its own typing first); answers whether it undid the job.
    bool undoFromKeyboard();

    // The pointer entered or left the notice.
    void pointerEntered();
    void pointerExited();

    QWidget& window() { return *window_; }
    bool isVisible() const;
    std::string titleText() const;
    // The title as far as the panel's width shows it.
    std::string shownTitleText() const;
    std::string detailText() const;
    const std::string& symbolName() const { return symbolName_; }
    HUDTint tint() const { return tint_; }
    bool undoButtonVisible() const;
    std::string undoButtonTitle() const;
    double dismissDelay() const { return dismissDelay_; }
    bool dismissPending() const { return dismissPending_; }

private:
    void setSymbol(const std::string& symbolName, HUDTint tint);
    void setButton(const std::string& title, const std::string& symbolName, bool visible);
    void orderFront();
    void cancelDismiss();
    void scheduleDismiss();
    void letGoOfUndo();

    Scheduler& scheduler_;
    std::unique_ptr<QWidget> window_;
    QLabel* iconView_ = nullptr;
    ElidingLabel* titleLabel_ = nullptr;
    QLabel* detailLabel_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QPushButton* undoButton_ = nullptr;
    std::function<void()> undoAction_;
    // The button is the job's Undo, not a notice's action.
    bool offersUndo_ = false;
    std::string symbolName_;
    HUDTint tint_ = HUDTint::secondaryLabel;
    // A dismissal runs only if no later show, hover or close has superseded it.
    std::uint64_t dismissGeneration_ = 0;
    bool dismissPending_ = false;
    double dismissDelay_ = 4.0;
    // Dismissals scheduled on the main queue must not outlive the controller.
    std::shared_ptr<ResultHUDWindowController*> self_;
};

} // namespace veltrip
