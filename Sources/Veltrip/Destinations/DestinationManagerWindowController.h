#pragma once

#include "Veltrip/PanelWindow.h"

#include "VeltripCore/Destinations/CurrentFinderFolder.h"
#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/Foundation/FileManagerName.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace veltrip {

// The Destinations window: edits the favourite destinations the file-manager menu offers. Every
// change goes straight to the store and the window reloads from it, so it always shows what the
// menu program will read. Made once and kept; closing only hides it.
class DestinationManagerWindowController : public QObject {
    Q_OBJECT

public:
    using FolderReader = std::function<void(std::function<void(CurrentFinderFolder)>)>;
    // The new label for a destination ("Rename Favorite"), none when the user cancels.
    using RenamePrompt = std::function<std::optional<std::string>(const Favorites::Destination&)>;

    struct Prompts {
        RenamePrompt rename;
        // Explains that reading the file manager's folder was refused and what sets it up.
        std::function<void(const FileManagerName& fileManager)> offerAutomationSettings;
    };

    // Real prompts as modal dialogs.
    explicit DestinationManagerWindowController(FolderReader readCurrentFinderFolder);
    // The real rename prompt: "Rename Favorite" over the destination's path, a field holding its label.
    static std::optional<std::string> askRename(const Favorites::Destination& record);
    DestinationManagerWindowController(FolderReader readCurrentFinderFolder, Prompts prompts);
    ~DestinationManagerWindowController() override;

    // What the window's button and messages call the file manager.
    void setFileManagerName(const FileManagerName& fileManager);
    // Reloads with no message, shows the window and brings it to the front.
    void showWindow();
    PanelWindow* window() const { return window_; }

    void addCurrentFinderFolder();
    void renameSelected();
    void moveSelectedUp();
    void moveSelectedDown();
    void removeSelected();
    void validateFavorites();
    void closePanel();

    // What the window shows.
    const std::vector<Favorites::Destination>& records() const { return records_; }
    QString statusText() const;
    bool isPlaceholderVisible() const;
    bool isReadingFinderFolder() const { return readingFinderFolder_; }
    std::optional<int> selectedRow() const;
    void selectRow(int row);
    QTableWidget* tableView() const { return tableView_; }
    std::vector<QPushButton*> buttons() const;

private:
    void buildContent();
    QPushButton* button(const QString& title, void (DestinationManagerWindowController::*action)());
    void reload(const std::optional<std::string>& message);
    void showRecords(const std::optional<std::string>& message);
    void save(const std::vector<Favorites::Destination>& records, const std::string& message);
    void moveSelected(int delta);
    std::optional<Favorites::Destination> selectedRecord() const;

    QPointer<PanelWindow> window_;
    QTableWidget* tableView_ = nullptr;
    QLabel* statusField_ = nullptr;
    QWidget* emptyState_ = nullptr;
    std::vector<QPushButton*> buttons_;
    QPushButton* addCurrentFolderButton_ = nullptr;
    FileManagerName fileManager_;
    FolderReader readCurrentFinderFolder_;
    Prompts prompts_;
    bool readingFinderFolder_ = false;
    std::vector<Favorites::Destination> records_;
};

} // namespace veltrip
