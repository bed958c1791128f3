#pragma once

#include "VeltripCore/Foundation/FileManagerName.h"
#include "VeltripCore/History/ActivityHistory.h"
#include "VeltripCore/History/ActivityHistoryStore.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace veltrip {

class EmptyStateView;
class PanelWindow;
class Pasteboard;

// The Activity History window: the recorded moves and copies, newest first, a summary of the
// selected one, and buttons that hand it to the app to reveal, retry or undo. It owns no data and
// touches no files beyond asking whether an undo is still possible. It lists the entries without
// their items and asks for the selected entry's items when it needs them, keeping only those, and
// only while it shows. Made once and kept; closing only hides it.
class ActivityHistoryWindowController : public QObject {
    Q_OBJECT

public:
    using HistoryProvider = std::function<ActivityHistoryStore::Listing()>;
    // A listed entry with its items; none when they can no longer be read.
    using EntryLoader =
        std::function<std::shared_ptr<const ActivityHistory::Entry>(const ActivityHistoryStore::Listed&)>;
    using RevealHandler = std::function<void(const std::vector<std::string>& paths)>;
    using EntryHandler = std::function<void(const ActivityHistory::Entry& entry)>;

    // `exists` tells whether anything is at a path; the disk's own test when not given. Copy Summary
    // writes to `pasteboard`, which must outlive the controller.
    ActivityHistoryWindowController(HistoryProvider historyProvider, EntryLoader entryLoader,
                                    RevealHandler revealHandler, EntryHandler retryHandler,
                                    EntryHandler undoHandler, Pasteboard& pasteboard,
                                    ActivityHistory::ExistsPredicate exists = {});
    ~ActivityHistoryWindowController() override;

    // Re-reads the history; the message, when given, becomes the status line.
    void reload(const std::optional<std::string>& message = std::nullopt);
    // Shows the history a job has just written, without reading the list again. A hidden window
    // reads no items for it until it shows.
    void reload(ActivityHistoryStore::Listing entries);
    // What the reveal buttons' tips call the file manager.
    void setFileManagerName(const FileManagerName& fileManager);
    // Reloads without a message, shows the window and brings it to the front.
    void showWindow();

    void revealSource();
    void revealDestination();
    void retryFailedSkipped();
    void copySummary();
    void undoAvailableItems();
    void refresh();
    void closePanel();

    // What the window shows.
    QWidget* window() const;
    QTableWidget* tableView() const { return tableView_; }
    const ActivityHistoryStore::Listing& entries() const { return entries_; }
    QString detailText() const;
    QString statusText() const;
    bool isEmptyStateVisible() const;
    std::optional<int> selectedRow() const;
    void selectRow(int row);
    QPushButton* revealSourceButton() const { return revealSourceButton_; }
    QPushButton* revealDestinationButton() const { return revealDestinationButton_; }
    QPushButton* retryButton() const { return retryButton_; }
    QPushButton* copySummaryButton() const { return copySummaryButton_; }
    QPushButton* undoButton() const { return undoButton_; }

private:
    void buildContent();
    // Reads the list again and presents it (see `present`).
    void readAndPresent(const std::optional<std::string>& message, bool whenShown);
    QPushButton* button(const QString& title, void (ActivityHistoryWindowController::*action)());
    // Shows `entries_`, keeping the selected row while it exists. With `whenShown`, a hidden window
    // leaves what depends on the selected entry's items until it shows.
    void present(std::optional<int> keptRow, const std::optional<std::string>& message, bool whenShown);
    void fillTable();
    void tableViewSelectionDidChange();
    // Shared, not copied: an entry may hold a hundred thousand items, and a handler that reloads the
    // list keeps the one it was given. Read on first need and kept while it stays selected and the
    // window shows.
    std::shared_ptr<const ActivityHistory::Entry> selectedEntry() const;
    std::string selectionStatus() const;
    void renderSelectedDetail();
    QString selectedDetail() const;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void updateButtonStates();
    void setStatus(const std::string& text);

    HistoryProvider historyProvider_;
    EntryLoader entryLoader_;
    RevealHandler revealHandler_;
    EntryHandler retryHandler_;
    EntryHandler undoHandler_;
    Pasteboard& pasteboard_;
    ActivityHistory::ExistsPredicate exists_;

    QPointer<PanelWindow> window_;
    QTableWidget* tableView_ = nullptr;
    QPlainTextEdit* detailView_ = nullptr;
    QLabel* statusField_ = nullptr;
    EmptyStateView* emptyState_ = nullptr;
    ActivityHistoryStore::Listing entries_;
    // The selected entry with its items, once read while the window shows; released when it hides.
    mutable std::optional<ActivityHistoryStore::Listed> loadedListing_;
    mutable std::shared_ptr<const ActivityHistory::Entry> loaded_;
    QPushButton* revealSourceButton_ = nullptr;
    QPushButton* revealDestinationButton_ = nullptr;
    QPushButton* retryButton_ = nullptr;
    QPushButton* copySummaryButton_ = nullptr;
    QPushButton* undoButton_ = nullptr;
    bool selectionCanRetry_ = false;
    bool selectionCanUndo_ = false;
    // While the list is presented anew, which shows the selected entry once when it is done.
    bool presenting_ = false;
    // The selected entry's detail waits for the window to show: a hidden window would lay out the
    // lines of a job of a hundred thousand items for nobody after every job.
    bool detailWaits_ = false;
    // The buttons wait likewise after a job hands over its history, which would read the items of
    // the job just done, however large, for a window nobody looks at.
    bool buttonsWait_ = false;
};

} // namespace veltrip
