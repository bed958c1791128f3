#pragma once

#include "VeltripCore/Images/ImageToolsExecutionReport.h"
#include "VeltripCore/Images/ImageToolsPlan.h"

#include <QObject>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTableView;
class QWidget;

namespace veltrip {

class PanelWindow;
class ToolTableModel;
class ToolWindow;

// The Resize or Convert Images window: resize to a longest edge keeping each file's format, or
// convert to one format at full size, with a quality; a preview row per file; Process hands the
// planned operations to the execute handler, and Undo hands the files the last run created to the
// trash handler. It plans, but never writes or removes a file itself. Made once and kept; closing
// only hides it.
class ImageToolsWindowController : public QObject {
    Q_OBJECT

public:
    using Reports = std::vector<ImageToolsExecutionReport>;
    // Runs the operations; calls the completion once, on the main thread, with one report each.
    using ExecuteHandler = std::function<void(const std::vector<ImageTools::PlannedOp>& operations,
                                              std::function<void(Reports)> completion)>;
    // Moves the paths to the Trash; calls the completion once, on the main thread, with how many went.
    using TrashHandler = std::function<void(const std::vector<std::string>& paths,
                                            std::function<void(int trashed)> completion)>;
    using RevealHandler = std::function<void(const std::vector<std::string>& paths)>;
    using OutputsCreated = std::function<void(const std::vector<std::string>& paths)>;

    static constexpr std::array<int, 5> sizeChoices{640, 1280, 1920, 2560, 4096};

    ImageToolsWindowController(ExecuteHandler executeHandler, TrashHandler trashHandler,
                               RevealHandler revealHandler);
    ~ImageToolsWindowController() override;

    // Opens the window for the paths. Starts a new generation: results still due from an earlier
    // show are dropped, and Undo forgets the earlier outputs. The controls keep their values.
    void show(const std::vector<std::string>& paths, OutputsCreated onOutputsCreated = nullptr);

    // Control actions.
    void controlChanged();
    void qualityChanged();
    void process();
    void undo();
    void cancel();

    // What the window shows, for its owner and tests.
    PanelWindow* window() const;
    QButtonGroup* modeControl() const { return modeControl_; }
    QComboBox* sizePopup() const { return sizePopup_; }
    QComboBox* formatPopup() const { return formatPopup_; }
    QSlider* qualitySlider() const { return qualitySlider_; }
    QLabel* qualityLabel() const { return qualityLabel_; }
    QWidget* sizeRow() const { return sizeRow_; }
    QWidget* formatRow() const { return formatRow_; }
    QWidget* qualityRow() const { return qualityRow_; }
    QPushButton* executeButton() const { return executeButton_; }
    QPushButton* undoButton() const { return undoButton_; }
    QPushButton* closeButton() const { return closeButton_; }
    QTableView* tableView() const { return tableView_; }
    ToolTableModel* tableModel() const { return model_; }
    QString statusText() const;
    const ImageTools::Plan& plan() const { return plan_; }
    const std::vector<std::string>& createdOutputs() const { return createdOutputs_; }
    bool isProcessing() const { return isProcessing_; }
    ImageTools::Settings currentSettings() const;

private:
    void buildContent();
    QWidget* buildRow(const QString& label, QWidget* control);
    void reloadSources();
    void updateControlVisibility();
    void refreshPlan(const std::optional<std::string>& message = std::nullopt);
    void finishRun(const Reports& reports);

    ExecuteHandler executeHandler_;
    TrashHandler trashHandler_;
    RevealHandler revealHandler_;

    std::unique_ptr<ToolWindow> frame_;
    QButtonGroup* modeControl_ = nullptr;
    QComboBox* sizePopup_ = nullptr;
    QComboBox* formatPopup_ = nullptr;
    QSlider* qualitySlider_ = nullptr;
    QLabel* qualityLabel_ = nullptr;
    QWidget* sizeRow_ = nullptr;
    QWidget* formatRow_ = nullptr;
    QWidget* qualityRow_ = nullptr;
    ToolTableModel* model_ = nullptr;
    QTableView* tableView_ = nullptr;
    QPushButton* executeButton_ = nullptr;
    QPushButton* undoButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;

    std::vector<std::string> paths_;
    OutputsCreated onOutputsCreated_;
    std::vector<ImageTools::Source> sources_;
    ImageTools::Plan plan_;
    // What the last completed run created: what Undo trashes.
    std::vector<std::string> createdOutputs_;
    // Why the last run wrote nothing for a source, by its path: the row says so until the next run
    // or show.
    std::map<std::string, std::string> failures_;
    bool isProcessing_ = false;
    // The generation of the window's work: a completion that carries another one is dropped.
    int runToken_ = 0;
};

} // namespace veltrip
