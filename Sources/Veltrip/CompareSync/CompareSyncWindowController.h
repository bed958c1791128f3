#pragma once

#include "VeltripCore/CompareSync/CompareSyncEntry.h"
#include "VeltripCore/CompareSync/CompareSyncPlan.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QWidget;

namespace veltrip {

class AlertPresenter;
class EmptyStateView;
class MainQueue;
class ToolTableModel;
class ToolWindow;

// The Compare Folders window: a source and a target folder, what a one-way sync would do to each item
// directly inside them, and the sync presets. It does no file work of its own: it lists folders
// through the snapshot provider (on a thread of its own, never the main thread), asks for folders
// through the pickers and hands the plan to the execute handler. Made once and kept; closing only
// hides it.
class CompareSyncWindowController : public QObject {
    Q_OBJECT

public:
    // The chosen folder; none when the user cancelled.
    using FolderPicker = std::function<std::optional<std::string>()>;
    // Called off the main thread. None when no folder stands at the path.
    using SnapshotProvider =
        std::function<std::optional<std::vector<CompareSync::Entry>>(const std::string& folder)>;
    // None when the work was queued, else why it was not.
    using ExecuteHandler = std::function<std::optional<std::string>(const CompareSync::Plan& plan)>;

    // Results come back through `mainQueue`; the save question goes to `alerts`. Both must outlive
    // the controller.
    CompareSyncWindowController(FolderPicker sourcePicker, FolderPicker targetPicker,
                                SnapshotProvider snapshotProvider, ExecuteHandler executeHandler,
                                MainQueue& mainQueue, AlertPresenter& alerts);
    // Waits for comparisons still under way; their results are dropped.
    ~CompareSyncWindowController() override;

    // With a preset id the preset's folders win over the two given; then the window comes to the front.
    void show(const std::optional<std::string>& source, const std::optional<std::string>& target,
              const std::optional<std::string>& presetID);

    // Actions of the controls.
    void chooseSource();
    void chooseTarget();
    void pathEdited();
    void refresh();
    void execute();
    void closePanel();
    void saveCurrentAsPreset();
    void applyPresetItem(const QAction* item);
    void deletePresetItem(const QAction* item);
    // Rebuilds the presets menu from storage; runs each time the menu opens.
    void menuNeedsUpdate();

    // Compares the two fields again; `message` replaces the status the comparison would show.
    void refreshPlan(const std::optional<std::string>& message);
    void applyPreset(const std::string& id);

    // The column identifiers of the table, in display order.
    static constexpr const char* nameColumn = "name";
    static constexpr const char* stateColumn = "state";
    static constexpr const char* actionColumn = "action";
    static constexpr const char* sourceColumn = "source";
    static constexpr const char* targetColumn = "target";

    // What the window shows.
    QWidget* window() const;
    QLineEdit* sourceField() const { return sourceField_; }
    QLineEdit* targetField() const { return targetField_; }
    QTableView* tableView() const { return tableView_; }
    QPushButton* executeButton() const { return executeButton_; }
    QMenu* presetsMenu() const { return presetsMenu_; }
    const CompareSync::Plan& plan() const { return plan_; }
    QString cellText(int row, const std::string& column) const;
    QString statusText() const;
    bool isEmptyStateVisible() const;
    std::int64_t scanGeneration() const { return scanGeneration_->load(); }
    // Comparisons whose result has not reached the main thread yet (dropped ones included).
    int comparisonsRunning() const { return *running_; }

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void buildContent();
    QPushButton* button(const QString& title, void (CompareSyncWindowController::*action)());
    void showPlan(CompareSync::Plan plan);
    void startComparison(std::int64_t generation, const std::string& source, const std::string& target,
                         const std::optional<std::string>& message);
    // `missing` says which folder is not there, in place of a plan, unless there is a message.
    void finishComparison(std::int64_t generation, CompareSync::Plan plan,
                          const std::optional<std::string>& message,
                          const std::optional<std::string>& missing);
    void showPlanWithoutRows(const std::string& source, const std::string& target, bool emptyState,
                             const std::string& status);
    void setStatus(const std::string& text);

    FolderPicker sourcePicker_;
    FolderPicker targetPicker_;
    SnapshotProvider snapshotProvider_;
    ExecuteHandler executeHandler_;
    MainQueue& mainQueue_;
    AlertPresenter& alerts_;

    std::unique_ptr<ToolWindow> frame_;
    QLineEdit* sourceField_ = nullptr;
    QLineEdit* targetField_ = nullptr;
    QTableView* tableView_ = nullptr;
    ToolTableModel* model_ = nullptr;
    EmptyStateView* emptyState_ = nullptr;
    QPushButton* executeButton_ = nullptr;
    QPushButton* presetsButton_ = nullptr;
    QMenu* presetsMenu_ = nullptr;
    CompareSync::Plan plan_;
    // The newest request's number; a comparison that sees a newer one gives up, as its result would be
    // dropped, instead of holding a second folder's snapshot and plan beside the newer one's.
    std::shared_ptr<std::atomic<std::int64_t>> scanGeneration_ =
        std::make_shared<std::atomic<std::int64_t>>(0);

    // Results reach the controller only while this lives; it points back at the controller.
    std::shared_ptr<CompareSyncWindowController*> lifetime_;
    std::shared_ptr<std::atomic<int>> running_ = std::make_shared<std::atomic<int>>(0);
    std::vector<Worker> workers_;
};

} // namespace veltrip
