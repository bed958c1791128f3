#pragma once

#include "Veltrip/Rename/BatchRenameSourceReader.h"
#include "Veltrip/Rename/FolderNamesSnapshot.h"
#include "Veltrip/ToolWindow/ToolTableModel.h"
#include "Veltrip/ToolWindow/ToolWindow.h"

#include "VeltripCore/Foundation/FileManagerName.h"
#include "VeltripCore/Rename/BatchRenameExecutionReport.h"
#include "VeltripCore/Rename/BatchRenameFields.h"
#include "VeltripCore/Rename/BatchRenamePlan.h"

#include <QObject>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

namespace veltrip {

class AlertPresenter;

// The Batch Rename window: a live preview of new names for many items, renamed with one button and
// undone as one batch. It plans with the core planner and hands the renames to the execute handler;
// it reads the items themselves only on show, Refresh, a change of day source and after a run.
class BatchRenameWindowController : public QObject {
    Q_OBJECT

public:
    using ExecuteHandler =
        std::function<std::vector<BatchRenameExecutionReport>(const std::vector<BatchRename::RenameOp>&)>;
    using RevealHandler = std::function<void(const std::vector<std::string>&)>;

    // The modes in the order of their segments; "Each" takes a typed name per item.
    enum Mode { name, find, prefix, number, ext, date, clean, each };
    // From this many items on, typing plans off the main thread: the keystroke returns at once, and
    // the preview takes the plan of the latest text when it is ready. Fewer items plan within a
    // keystroke.
    static constexpr std::size_t typingPlannedAsideFrom = 2000;

    BatchRenameWindowController(ExecuteHandler executeHandler, RevealHandler revealHandler,
                                AlertPresenter& alerts);
    ~BatchRenameWindowController() override;

    // What the status line calls the file manager.
    void setFileManagerName(const FileManagerName& fileManager) { fileManager_ = fileManager; }
    // Opens the window for `paths`, applying the rename preset `presetID` when one is given;
    // `leftOut` selected items that are not among them are named in the status line.
    void show(const std::vector<std::string>& paths, const std::optional<std::string>& presetID,
              std::size_t leftOut = 0);

    // Control actions.
    void setMode(Mode mode);
    void refresh();
    void executeRename();
    void undoLastRename();
    void cancel();
    void saveCurrentAsPreset();
    void applyPreset(const std::string& id);
    void deletePreset(const std::string& id);
    // A name typed in the "Each" mode's New Name column.
    void perFileNameCommitted(int row, const QString& text);
    // Rebuilds the Presets pull-down, as each time it opens.
    void rebuildPresetsMenu();

    // What the window shows, and its controls.
    PanelWindow* window() const { return frame_.window(); }
    Mode mode() const;
    QString statusText() const { return frame_.statusText(); }
    // The plan the preview shows; while a typing plan is under way, the one before it.
    const BatchRename::Plan& plan() const { return plan_; }
    // Whether the preview still waits for the plan of the latest text typed.
    bool typingPlanPending() const { return typingPlan_.valid(); }
    const std::vector<BatchRename::Source>& sources() const { return sources_; }
    const std::vector<BatchRename::RenameOp>& lastUndoOperations() const { return lastUndoOperations_; }
    ToolTableModel* tableModel() const { return model_.get(); }
    QTableView* tableView() const { return tableView_; }
    QAbstractButton* modeButton(Mode mode) const;
    QLineEdit* nameField() const { return nameField_; }
    QLineEdit* findField() const { return findField_; }
    QLineEdit* replacementField() const { return replacementField_; }
    QLineEdit* prefixField() const { return prefixField_; }
    QLineEdit* suffixField() const { return suffixField_; }
    QLineEdit* numberStartField() const { return numberStartField_; }
    QLineEdit* numberPaddingField() const { return numberPaddingField_; }
    QLineEdit* separatorField() const { return separatorField_; }
    QLineEdit* dateSeparatorField() const { return dateSeparatorField_; }
    QCheckBox* replaceNameCheckbox() const { return replaceNameCheckbox_; }
    QComboBox* extensionCasePopup() const { return extensionCasePopup_; }
    QComboBox* dateSourcePopup() const { return dateSourcePopup_; }
    QLabel* modeHelpLabel() const { return modeHelpLabel_; }
    QPushButton* executeButton() const { return executeButton_; }
    QPushButton* undoButton() const { return undoButton_; }
    QMenu* presetsMenu() const { return presetsMenu_; }
    // Whether the grid row holding `label` ("Name", "Start", "Separator", …) is shown.
    bool isGridRowVisible(const QString& label) const;

private:
    void buildContent();
    QLineEdit* makeField();
    void applyFieldVisibility();
    void reloadSources();
    BatchRename::Fields currentFields() const;
    std::optional<std::string> numberFieldError() const;
    void recomputePlan();
    void reloadTable();
    void updateExecuteAndStatus(const std::optional<std::string>& message);
    // Why the first row whose new name is too long is blocked, after a blank; empty when none is.
    std::string tooLongNote() const;
    void replanAndShow(const std::optional<std::string>& message);
    void replanForTyping();
    // Plans the fields as they stand now on a thread of its own; the result comes back to the main
    // thread through the event loop.
    void startTypingPlan();
    void finishTypingPlan(std::uint64_t generation);
    // Waits for a typing plan under way and drops it: the caller plans for itself.
    void abandonTypingPlan();
    void fillControls(const BatchRename::Fields& fields);
    void transformChanged();
    void windowWillClose();
    std::vector<std::string> currentPaths(const std::vector<BatchRenameExecutionReport>& reports) const;
    std::vector<BatchRename::RenameOp>
    inverseOperations(const std::vector<BatchRenameExecutionReport>& reports) const;
    ToolTableModel::Cell cell(int row, const std::string& column) const;

    ExecuteHandler executeHandler_;
    RevealHandler revealHandler_;
    AlertPresenter& alerts_;
    ToolWindow frame_;
    bool finderSelectionNeedsSync_ = false;
    // Set while the controls are filled in from a form, so that each change does not re-plan.
    bool filling_ = false;

    std::unique_ptr<ToolTableModel> model_;
    QTableView* tableView_ = nullptr;
    QButtonGroup* transformControl_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QLineEdit* findField_ = nullptr;
    QLineEdit* replacementField_ = nullptr;
    QLineEdit* prefixField_ = nullptr;
    QLineEdit* suffixField_ = nullptr;
    QLineEdit* numberStartField_ = nullptr;
    QLineEdit* numberPaddingField_ = nullptr;
    QLineEdit* separatorField_ = nullptr;
    QCheckBox* replaceNameCheckbox_ = nullptr;
    QComboBox* extensionCasePopup_ = nullptr;
    QLineEdit* dateSeparatorField_ = nullptr;
    QComboBox* dateSourcePopup_ = nullptr;
    QLabel* modeHelpLabel_ = nullptr;
    QPushButton* executeButton_ = nullptr;
    QPushButton* undoButton_ = nullptr;
    QPushButton* presetsButton_ = nullptr;
    QMenu* presetsMenu_ = nullptr;
    // The widgets of each of the form's eight rows, to show or hide a row whole.
    std::array<std::vector<QWidget*>, 8> gridRows_;

    std::vector<std::string> paths_;
    std::size_t leftOut_ = 0;
    std::vector<BatchRename::Source> sources_;
    FileManagerName fileManager_;
    // What stands beside the sources, read with them, so that typing never waits for the disk.
    FolderNamesSnapshot folderNames_;
    // Plans the sources into plan_ as the user types, reusing what it worked out for them.
    std::optional<BatchRename::Planner> planner_;
    BatchRename::Plan plan_;
    // The typing plan under way: its thread owns planner_, folderNames_ (read only) and typedPlan_
    // until the future is taken, and only the latest generation's result is shown.
    std::future<void> typingPlan_;
    BatchRename::Plan typedPlan_;
    std::uint64_t typingGeneration_ = 0;
    // Text changed again while a plan was under way.
    bool typingWanted_ = false;
    std::vector<BatchRename::RenameOp> lastUndoOperations_;
    std::map<std::string, std::string> perFileNameOverrides_;
};

} // namespace veltrip
