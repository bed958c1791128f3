#pragma once

#include "VeltripCore/Tidy/TidyPlan.h"

#include <QObject>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QPushButton;
class QTableView;
class QWidget;

namespace veltrip {

class ElidingLabel;
class EmptyStateView;
class ToolTableModel;
class ToolWindow;

// The Tidy Folder window: one row per bucket of a folder's tidy plan with a box to keep or leave
// out that bucket, and Tidy, which hands the folder and the kept buckets to its handler and closes
// once the job is queued. Made once and kept; every show starts with every bucket kept.
class TidyWindowController : public QObject {
    Q_OBJECT

public:
    // True when the tidy job was queued.
    using ExecuteHandler =
        std::function<bool(const std::string& folder, const std::vector<TidySort::Bucket>& buckets)>;

    explicit TidyWindowController(ExecuteHandler executeHandler);
    ~TidyWindowController() override;

    void show(const std::string& folder, const TidySort::Plan& plan);

    // A click on a row's box; rows outside the plan are ignored.
    void toggleInclude(int row, bool on);
    void tidy();
    void cancel();

    // The plan's buckets that are kept, in plan order.
    std::vector<TidySort::Bucket> includedBuckets() const;

    // What the window shows, for its owner and tests.
    QWidget* window() const;
    ToolTableModel* tableModel() const { return model_; }
    QTableView* tableView() const { return tableView_; }
    QPushButton* tidyButton() const { return tidyButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QString titleText() const;
    QString statusText() const;
    bool isEmptyStateVisible() const;
    const std::string& folder() const { return folder_; }
    const TidySort::Plan& plan() const { return plan_; }

private:
    void buildContent();
    void refreshStatus();

    ExecuteHandler executeHandler_;

    std::unique_ptr<ToolWindow> frame_;
    ElidingLabel* titleField_ = nullptr;
    ToolTableModel* model_ = nullptr;
    QTableView* tableView_ = nullptr;
    EmptyStateView* emptyState_ = nullptr;
    QPushButton* tidyButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;

    std::string folder_;
    TidySort::Plan plan_;
    std::set<TidySort::Category> included_;
};

} // namespace veltrip
