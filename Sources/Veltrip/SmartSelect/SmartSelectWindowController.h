#pragma once

// The plan first: moc cannot read <compare> as the first standard header.
#include "VeltripCore/Foundation/FileManagerName.h"
#include "VeltripCore/SmartSelect/SmartSelectPlan.h"
#include "VeltripCore/SmartSelect/SmartSelectScope.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace veltrip {

namespace SmartSelect {
struct Criteria;
} // namespace SmartSelect

class Pasteboard;
class ToolTableModel;
class ToolWindow;

// The Select Matching window: the items of a selection or a folder, filtered as the user types by
// name, extension, pattern, date, kind, size and tag, and one action applied to every match at
// once. It plans with the core matcher on every edit and acts only through its handlers (and the
// clipboard, for Copy Paths). Made once and kept: the criteria stay across closes and shows.
class SmartSelectWindowController : public QObject {
    Q_OBJECT

public:
    using PathsHandler = std::function<void(const std::vector<std::string>& paths)>;
    struct Handlers {
        PathsHandler select;
        PathsHandler addToShelf;
        PathsHandler rename;
        PathsHandler move;
        PathsHandler copy;
        // Adds the tag to each item; returns how many were written.
        std::function<int(const std::vector<std::string>& paths, const std::string& tag)> tag;
        // The facts of each path again, one per path in order.
        std::function<std::vector<SmartSelect::Source>(const std::vector<std::string>& paths)> refresh;
    };

    SmartSelectWindowController(Handlers handlers, Pasteboard& pasteboard);
    ~SmartSelectWindowController() override;

    // What the select button calls the file manager.
    void setFileManagerName(const FileManagerName& fileManager);
    // Replaces the items and plans them with the criteria as they stand.
    void show(SmartSelect::Scope scope, const std::string& sourceDescription,
              std::vector<SmartSelect::Source> sources);
    // Plans again from the controls; a message replaces the count line.
    void refreshPlan(const std::optional<std::string>& message = std::nullopt);
    SmartSelect::Criteria currentCriteria() const;

    // The actions, as their buttons run them.
    void selectInFinder();
    void addToShelf();
    void copyPaths();
    void renamePreview();
    void moveToDestination();
    void copyToDestination();
    void applyTag();
    void refresh();
    void closePanel();

    // A size typed in megabytes as a byte count: the whole text must be a number in the C form
    // ("1.5", never "1,5"); below zero counts as 0; none when it does not parse or the bytes would
    // not fit a signed 64-bit count.
    static std::optional<std::int64_t> megabytes(std::string_view text);

    // What the window shows, and its controls.
    QWidget* window() const;
    ToolTableModel* tableModel() const { return model_; }
    QTableView* tableView() const { return tableView_; }
    QString statusText() const;
    QString scopeText() const;
    QLineEdit* nameField() const { return nameField_; }
    QLineEdit* extensionField() const { return extensionField_; }
    QLineEdit* regexField() const { return regexField_; }
    QComboBox* datePopup() const { return datePopup_; }
    QLineEdit* dateField() const { return dateField_; }
    QComboBox* sizePopup() const { return sizePopup_; }
    QLineEdit* sizeField() const { return sizeField_; }
    QComboBox* kindPopup() const { return kindPopup_; }
    QLineEdit* tagField() const { return tagField_; }
    QCheckBox* missingOnlyButton() const { return missingOnlyButton_; }
    QLineEdit* addTagField() const { return addTagField_; }
    QPushButton* addToShelfButton() const { return addToShelfButton_; }
    QPushButton* selectInFileManagerButton() const { return selectInFileManagerButton_; }
    // The items are the plan's rows: the window keeps no other copy of them.
    const SmartSelect::Plan& plan() const { return plan_; }

private:
    void buildContent();
    QLineEdit* textField(const QString& placeholder);
    QPushButton* button(const QString& title, void (SmartSelectWindowController::*action)());
    // The matched paths of the current plan; none while the pattern is invalid.
    std::vector<std::string> matchedPaths() const;
    // Runs `handler` with the matched paths, or re-plans with `none` when there are none.
    bool withMatches(const std::string& none, const PathsHandler& handler);
    void reloadMetadata();
    // Makes the items the plan's rows, each still to be planned.
    void takeSources(std::vector<SmartSelect::Source> sources);

    Handlers handlers_;
    Pasteboard& pasteboard_;

    std::unique_ptr<ToolWindow> frame_;
    ToolTableModel* model_ = nullptr;
    QTableView* tableView_ = nullptr;
    QLabel* scopeField_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QLineEdit* extensionField_ = nullptr;
    QLineEdit* regexField_ = nullptr;
    QComboBox* datePopup_ = nullptr;
    QLineEdit* dateField_ = nullptr;
    QComboBox* sizePopup_ = nullptr;
    QLineEdit* sizeField_ = nullptr;
    QComboBox* kindPopup_ = nullptr;
    QLineEdit* tagField_ = nullptr;
    QCheckBox* missingOnlyButton_ = nullptr;
    QLineEdit* addTagField_ = nullptr;
    QPushButton* addToShelfButton_ = nullptr;
    QPushButton* selectInFileManagerButton_ = nullptr;

    SmartSelect::Scope scope_ = SmartSelect::Scope::selection;
    std::string sourceDescription_;
    SmartSelect::Plan plan_;
};

} // namespace veltrip
