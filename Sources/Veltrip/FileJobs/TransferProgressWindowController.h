#pragma once

#include "VeltripCore/FileOps/FileOpProgress.h"
#include "VeltripCore/FileOps/TransferProgressPanel.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QTimer;
class QPushButton;
class QWidget;

namespace veltrip {

class TransferBar;

// The small floating panel that shows the running file job: its kind, the item under way, bytes
// done, a bar and Cancel. One for the app; jobs run one at a time. Every snapshot is taken in, but
// while a job runs the panel is painted at most thirty times a second: a job of many small items
// would otherwise keep the main thread busy laying out texts nobody can read.
class TransferProgressWindowController {
public:
    // About thirty paints a second: smooth to the eye, cheap for the main thread.
    static constexpr std::chrono::milliseconds paintInterval{33};

    TransferProgressWindowController();
    ~TransferProgressWindowController();
    TransferProgressWindowController(const TransferProgressWindowController&) = delete;
    TransferProgressWindowController& operator=(const TransferProgressWindowController&) = delete;

    // Resets the panel for a new job and shows it without taking the focus.
    void begin(const std::string& kind, std::function<void()> onCancel);
    // Shows one snapshot of the job; never shows or hides the panel.
    void update(const std::string& kind, const FileOpExecutor::Progress& progress);
    // The Cancel button's action.
    void cancel();

    // What Cancel runs; the job's end clears it before ordering the panel out.
    void setOnCancel(std::function<void()> onCancel) { onCancel_ = std::move(onCancel); }
    void orderOut();

    QWidget& window() {
        renderPending();
        return *window_;
    }
    const TransferProgressPanel::State& state() const { return state_; }
    std::string titleText() const;
    std::string detailText() const;
    std::string byteText() const;
    double barFraction() const;
    bool cancelEnabled() const;

private:
    void render() const;
    // Paints what a throttled update left unpainted; what the panel shows is always the latest state.
    void renderPending() const;

    std::unique_ptr<QWidget> window_;
    QLabel* iconView_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* detailLabel_ = nullptr;
    QLabel* byteLabel_ = nullptr;
    TransferBar* bar_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    std::function<void()> onCancel_;
    TransferProgressPanel::State state_;
    std::unique_ptr<QTimer> renderTimer_;
    mutable std::chrono::steady_clock::time_point lastRender_;
};

} // namespace veltrip
