#pragma once

#include "Veltrip/ToolWindow/ToolTableModel.h"
#include "Veltrip/ToolWindow/ToolWindow.h"

#include "VeltripCore/Archives/ExtractPlan.h"
#include "VeltripCore/Archives/ZipEntry.h"

#include <QObject>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTableView;
class QButtonGroup;
class QWidget;

namespace veltrip {

class AlertPresenter;

// The Extract Archive window: previews the top-level items of one archive under a conflict policy
// and hands the extraction to the app. It plans with the core planner and never touches a file;
// the listing arrives later from the app (the window shows "Reading …" meanwhile).
class ExtractWindowController : public QObject {
    Q_OBJECT

public:
    using RevealHandler = std::function<void(const std::vector<std::string>& paths)>;
    // Archive, destination folder, entries, policy, the replacements the user confirmed; true when the
    // extraction was started.
    using ExecuteHandler =
        std::function<bool(const std::string& archivePath, const std::string& destinationDir,
                           const std::vector<Archives::ZipEntry>& entries, Archives::ExtractPolicy policy,
                           const std::set<std::string>& confirmedReplacements)>;
    using Exists = std::function<bool(const std::string& path)>;

    // The replace confirmation goes through `alerts`, which must outlive the controller.
    ExtractWindowController(RevealHandler revealHandler, ExecuteHandler executeHandler,
                            AlertPresenter& alerts);
    ~ExtractWindowController() override;

    // Opens the window in its reading state for a new archive.
    void showListing(const std::string& archivePath, const std::string& destinationDir);
    void presentEmpty();
    void presentFailure(const std::string& message);
    // The listing's entries arrived: with the existence test the plan is made against.
    void setEntries(std::vector<Archives::ZipEntry> entries, Exists exists);
    void replan();

    void policyChanged();
    void reveal();
    void extract();
    void closePanel();

    // "4 items · 1 conflict · 1 refused · 2 will extract, 1 skipped"; "This archive is empty." without
    // rows.
    static std::string statusText(const Archives::ExtractPlan& plan);

    // What the window shows.
    QWidget* window() const;
    QTableView* tableView() const { return tableView_; }
    ToolTableModel* tableModel() const { return model_; }
    const Archives::ExtractPlan& plan() const { return plan_; }
    Archives::ExtractPolicy currentPolicy() const;
    void selectPolicy(Archives::ExtractPolicy policy);
    bool isPolicyControlEnabled() const;
    QString archiveText() const;
    QString destinationText() const;
    QString statusLine() const;
    QString emptyMessage() const; // empty while hidden
    QPushButton* revealButton() const { return revealButton_; }
    QPushButton* extractButton() const { return extractButton_; }
    QPushButton* closeButton() const { return closeButton_; }
    std::vector<std::string> selectedDestinations() const;

private:
    void buildContent();
    ToolTableModel::Cell cell(int row, const std::string& column) const;
    void refreshEmptyMessage();
    void setPolicyEnabled(bool enabled);
    void endReading(const std::string& status);
    void tableViewSelectionDidChange();
    bool confirmReplace(int conflictCount);

    RevealHandler revealHandler_;
    ExecuteHandler executeHandler_;
    AlertPresenter& alerts_;

    std::unique_ptr<ToolWindow> frame_;
    QLabel* archiveField_ = nullptr;
    QLabel* destinationField_ = nullptr;
    QButtonGroup* policyControl_ = nullptr;
    std::vector<QPushButton*> policySegments_;
    ToolTableModel* model_ = nullptr;
    QTableView* tableView_ = nullptr;
    QPushButton* revealButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QPushButton* extractButton_ = nullptr;
    QLabel* emptyMessageField_ = nullptr;

    std::string archivePath_;
    std::string destinationDir_;
    std::vector<Archives::ZipEntry> entries_;
    Exists exists_ = [](const std::string&) { return false; };
    Archives::ExtractPlan plan_;
};

} // namespace veltrip
