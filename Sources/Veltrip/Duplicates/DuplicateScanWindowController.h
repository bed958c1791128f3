#pragma once

#include "VeltripCore/Duplicates/DuplicateReview.h"
#include "VeltripCore/Duplicates/DuplicateScan.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTableView;
class QWidget;

namespace veltrip {

class AlertPresenter;
class EmptyStateView;
class ToolTableModel;
class ToolWindow;

// The Find Duplicates window: one folder's scan, first while it runs, then its duplicate groups with
// each file marked Keep or Trash. It touches no file: revealing and the clean-up go to the handlers
// it was given, and the app fills it through showScanning and present. Made once and kept.
class DuplicateScanWindowController : public QObject {
    Q_OBJECT

public:
    using RevealHandler = std::function<void(const std::vector<std::string>& paths)>;
    using CleanupHandler =
        std::function<void(const std::vector<DuplicateScan::Group>& groups, const std::string& folder)>;

    // The Clean Up question goes to `alerts`, which must outlive the controller.
    DuplicateScanWindowController(RevealHandler revealHandler, CleanupHandler cleanupHandler,
                                  AlertPresenter& alerts);
    ~DuplicateScanWindowController() override;

    // Forgets the last review, shows the folder as being scanned and brings the window forward.
    void showScanning(const std::string& folder);
    // Shows a finished scan without opening or raising the window; a pending note goes in front of
    // the status once.
    void present(DuplicateReview::Model model, std::vector<DuplicateScan::Group> groups,
                 const std::string& folder);
    // Shown in front of the next present's status, then forgotten.
    std::optional<std::string> cleanupNote;

    void reveal();
    void cleanUp();
    void closePanel();
    // The paths of the selected file rows, in row order; headers count for nothing.
    std::vector<std::string> selectedFilePaths() const;

    // What the window shows.
    QWidget* window() const;
    QTableView* tableView() const { return tableView_; }
    ToolTableModel* tableModel() const { return tableModel_; }
    QString folderText() const;
    QString statusText() const;
    bool isEmptyStateVisible() const;
    QPushButton* revealButton() const { return revealButton_; }
    QPushButton* cleanupButton() const { return cleanupButton_; }
    const DuplicateReview::Model& model() const { return model_; }
    const std::vector<DuplicateScan::Group>& groups() const { return groups_; }
    const std::string& currentFolder() const { return currentFolder_; }

private:
    void buildContent();
    void showFolder();
    void tableViewSelectionDidChange();

    RevealHandler revealHandler_;
    CleanupHandler cleanupHandler_;
    AlertPresenter& alerts_;
    std::unique_ptr<ToolWindow> frame_;
    QLabel* folderField_ = nullptr;
    QTableView* tableView_ = nullptr;
    ToolTableModel* tableModel_ = nullptr;
    EmptyStateView* emptyState_ = nullptr;
    QPushButton* revealButton_ = nullptr;
    QPushButton* cleanupButton_ = nullptr;
    DuplicateReview::Model model_;
    std::vector<DuplicateScan::Group> groups_;
    std::string currentFolder_;
};

} // namespace veltrip
