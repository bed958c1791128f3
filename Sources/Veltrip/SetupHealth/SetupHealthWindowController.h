#pragma once

#include "VeltripCore/Foundation/FileManagerName.h"
#include "VeltripCore/SetupHealth/SetupHealthSnapshot.h"
#include "VeltripPlatform/MainQueue.h"
#include "VeltripPlatform/Scheduler.h"
#include "VeltripPlatform/SerialQueue.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace veltrip {

class PanelWindow;

// The Setup Health window: one row per integration point with its state, status word, guidance and
// action, a welcome card until the user dismisses it, and a live re-read every second while the
// window is on screen. It does no system work: snapshots come from the provider, run on a thread
// of the window's own (never the file or scan queue), and clicks go to the handlers. Made once and
// kept; closing only hides it.
class SetupHealthWindowController : public QObject {
    Q_OBJECT

public:
    using SnapshotProvider = std::function<SetupHealthSnapshot()>;
    using ActionHandler = std::function<void(const SetupHealthItem&)>;
    using ReopenHandler = std::function<void()>;

    // Results come back through `mainQueue`; the live re-read ticks on `scheduler`. Both outlive the
    // controller. `firstRunOverride` decides the welcome card instead of the stored preference.
    SetupHealthWindowController(SnapshotProvider snapshotProvider, ActionHandler actionHandler,
                                ReopenHandler reopenHandler, MainQueue& mainQueue, Scheduler& scheduler,
                                std::optional<bool> firstRunOverride = std::nullopt);
    ~SetupHealthWindowController() override;

    // What the welcome card calls the file manager; "the file manager" until told.
    void setFileManagerName(const FileManagerName& fileManager);
    // Whether the Shelf floats on its own in this session, where it cannot follow the file
    // manager's windows: the welcome card then promises no side of them.
    void setShelfFloats(bool floats);
    // Shows the window in front, reads a fresh snapshot and starts the live re-read. With
    // `opener`, the window it was opened from, it belongs to that one.
    void showWindow(QWidget* opener = nullptr);
    // The spinner alone, then a fresh snapshot.
    void refresh();

    // The buttons.
    void closePanel();
    void dismissTips();
    void reopenClicked();
    void actionClicked(const SetupHealthItem& item);

    // What the window shows.
    PanelWindow* window() const { return window_; }
    const std::optional<SetupHealthSnapshot>& shownSnapshot() const { return shownSnapshot_; }
    bool isSpinnerShowing() const;
    // The rows from the top: "spinner", "separator", "reopen" or an item's requirement name.
    std::vector<std::string> rowKinds() const;
    // The shown item row of the requirement, by its parts; empty or null when there is none.
    QString pillText(SetupHealthRequirement requirement) const;
    QString detailText(SetupHealthRequirement requirement) const;
    QPushButton* actionButton(SetupHealthRequirement requirement) const;
    QPushButton* reopenButton() const;
    QPushButton* refreshButton() const { return refreshButton_; }
    QPushButton* closeButton() const { return closeButton_; }
    // The welcome card's "Got it", while the card shows.
    QPushButton* gotItButton() const;
    // The header's summary ("2 items need attention", "Everything is set up"); empty until the
    // first reading.
    QString headerSummary() const;
    // The welcome card's closing line, while the card shows.
    QString welcomeFinishText() const;
    // The detail of the welcome card's feature at `index`, as shown (rich text).
    QString welcomeFeatureText(std::size_t index) const;
    bool isTipsCardShown() const { return tipsCard_ != nullptr; }
    bool liveReadsRunning() const { return liveTimerRunning_; }
    bool liveReadInFlight() const { return liveReadInFlight_; }

private:
    struct Row {
        QWidget* view;
        bool continuesAbove;
        std::string kind;
    };

    void buildContent();
    QWidget* makeWelcomeCard();
    void applyWelcomeTexts();
    QWidget* row(const SetupHealthItem& item);
    QWidget* reopenRow();
    void replaceRows(std::vector<Row> rows);
    // The spinner alone, at least `height` high.
    void showSpinner(int height);
    // A fresh snapshot from the provider, rendered when it comes.
    void readSnapshot();
    void render(const SetupHealthSnapshot& snapshot);
    // The header's symbol and summary for the shown snapshot.
    void applyHeader();
    void startLiveReads();
    void scheduleLiveTick();
    void liveRead();
    void sizeWindowToFit();
    QWidget* itemRowView(SetupHealthRequirement requirement) const;

    SnapshotProvider snapshotProvider_;
    ActionHandler actionHandler_;
    ReopenHandler reopenHandler_;
    MainQueue& mainQueue_;
    Scheduler& scheduler_;
    std::optional<bool> firstRunOverride_;

    PanelWindow* window_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* scrollContent_ = nullptr;
    QVBoxLayout* outer_ = nullptr;
    QVBoxLayout* stack_ = nullptr;
    QPointer<QWidget> tipsCard_;
    // The welcome card's texts that name the file manager, while the card exists.
    QLabel* welcomeLead_ = nullptr;
    std::vector<QLabel*> welcomeFeatures_;
    QLabel* welcomeFinish_ = nullptr;
    FileManagerName fileManager_;
    bool shelfFloats_ = false;
    QLabel* headerSymbol_ = nullptr;
    QLabel* headerSummary_ = nullptr;
    // The height the item rows took when last shown, which the spinner keeps while a reading is
    // under way.
    int rowsHeight_ = 0;
    QPushButton* refreshButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    std::vector<Row> rows_;

    std::optional<SetupHealthSnapshot> shownSnapshot_;
    bool liveTimerRunning_ = false;
    bool liveReadInFlight_ = false;
    // Results and timer ticks hold this and do nothing once the controller is gone.
    std::shared_ptr<SetupHealthWindowController*> lifetime_;
    // Declared last, so it is stopped first: a read under way ends while the provider still exists.
    SerialQueue readQueue_{"com.olvane.veltrip.setuphealth"};
};

} // namespace veltrip
