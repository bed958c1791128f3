#pragma once

#include "Veltrip/Rename/BatchRenameWindowController.h"
#include "Veltrip/ToolWindow/ToolWindow.h"

#include "VeltripCore/Rename/BatchRenamePlan.h"

#include <QObject>

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace veltrip {

// The Rename window: one item's new name, checked on every keystroke, renamed through the execute
// handler and renamed back with one level of undo.
class SingleFileRenameWindowController : public QObject {
    Q_OBJECT

public:
    using ExecuteHandler = BatchRenameWindowController::ExecuteHandler;

    explicit SingleFileRenameWindowController(ExecuteHandler executeHandler);
    ~SingleFileRenameWindowController() override;

    // Opens the window for the item at `path`, its name stem selected.
    void show(const std::string& path);

    void executeRename();
    void undoLastRename();
    void cancel();

    PanelWindow* window() const { return frame_.window(); }
    QLineEdit* nameField() const { return nameField_; }
    QString folderText() const;
    QString statusText() const { return frame_.statusText(); }
    ToolTone statusTone() const { return frame_.statusTone(); }
    QPushButton* renameButton() const { return renameButton_; }
    QPushButton* undoButton() const { return undoButton_; }
    const std::string& path() const { return path_; }

private:
    void buildContent();
    void reloadSource();
    BatchRename::Row currentRow() const;
    void validate(const std::optional<std::string>& message);
    void selectNameStem();
    void showName();

    ExecuteHandler executeHandler_;
    ToolWindow frame_;
    QLabel* folderField_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QPushButton* renameButton_ = nullptr;
    QPushButton* undoButton_ = nullptr;
    std::string path_;
    BatchRename::Source source_;
    std::optional<BatchRename::RenameOp> lastUndo_;
};

} // namespace veltrip
