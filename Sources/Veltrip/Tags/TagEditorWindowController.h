#pragma once

#include "VeltripCore/Tags/FinderTags.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace veltrip {

class ElidingLabel;
class ToolTableModel;
class ToolWindow;

// The Edit Tags window: the tags the selected items carry, a mode (Add, Set, Remove, Clear) and
// typed names, a preview row per item, and Apply for the items whose tags change. It reads and
// writes tags only through the two functions it is given. Made once and kept; closing only hides it.
class TagEditorWindowController : public QObject {
    Q_OBJECT

public:
    // The current tags of each path, one record per path in order.
    using TagsProvider =
        std::function<std::vector<FinderTags::FileTags>(const std::vector<std::string>& paths)>;
    // Writes each record's whole list; returns how many files were written.
    using ApplyHandler = std::function<int(const std::vector<FinderTags::FileTags>& writes)>;

    TagEditorWindowController(TagsProvider tagsProvider, ApplyHandler applyHandler);
    ~TagEditorWindowController() override;

    // Opens the window for the items, in Add mode with an empty field.
    void show(const std::vector<std::string>& paths);
    // Plans again from the mode, the field and the tags last read; a message replaces the status.
    void refreshPreview(const std::optional<std::string>& message = std::nullopt);

    void modeChanged();
    void applyTags();
    // Reads the tags again and plans again.
    void refresh();
    void closeWindow();

    // What the window shows, for its owner and tests.
    QWidget* window() const;
    int selectedSegment() const;
    // Picks a segment as a click on it would.
    void selectSegment(int segment);
    QAbstractButton* segmentButton(int segment) const;
    QLineEdit* tagField() const { return tagField_; }
    ElidingLabel* currentTagsLabel() const { return currentTagsLabel_; }
    QTableView* tableView() const { return tableView_; }
    ToolTableModel* tableModel() const { return model_; }
    QPushButton* applyButton() const { return applyButton_; }
    QPushButton* refreshButton() const { return refreshButton_; }
    QPushButton* closeButton() const { return closeButton_; }
    QString statusText() const;
    const std::vector<std::string>& paths() const { return paths_; }
    const FinderTags::Plan& plan() const { return plan_; }

private:
    void buildContent();
    QPushButton* button(const QString& title, void (TagEditorWindowController::*action)());

    TagsProvider tagsProvider_;
    ApplyHandler applyHandler_;

    std::unique_ptr<ToolWindow> frame_;
    QButtonGroup* modePicker_ = nullptr;
    QLineEdit* tagField_ = nullptr;
    ElidingLabel* currentTagsLabel_ = nullptr;
    ToolTableModel* model_ = nullptr;
    QTableView* tableView_ = nullptr;
    QPushButton* applyButton_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;

    std::vector<std::string> paths_;
    std::vector<FinderTags::FileTags> files_;
    FinderTags::Plan plan_{"add", {}};
};

} // namespace veltrip
