#pragma once

#include <QObject>
#include <QPoint>
#include <QSystemTrayIcon>

#include <functional>

class QMenu;

namespace veltrip {

// The app's icon in the desktop's system tray. A click opens its menu, or, while the icon has no
// menu, runs its action instead.
class StatusItem : public QObject {
    Q_OBJECT

public:
    using MenuPresenter = std::function<void(QMenu* menu, QPoint screenPoint)>;

    explicit StatusItem(QObject* parent = nullptr);
    ~StatusItem() override;

    // The menu a click opens where the tray puts it; none leaves clicks to the action.
    void setMenu(QMenu* menu);
    QMenu* menu() const { return menu_; }
    void setAction(std::function<void()> action);
    bool hasAction() const { return static_cast<bool>(action_); }

    // As if the user clicked the icon.
    void performClick();
    // How menus are put on screen; tests record instead of showing.
    void setMenuPresenter(MenuPresenter presenter);

    QSystemTrayIcon& trayIcon() { return trayIcon_; }

private:
    void onActivated(QSystemTrayIcon::ActivationReason reason);
    QPoint menuPoint() const;

    QSystemTrayIcon trayIcon_;
    QMenu* menu_ = nullptr;
    std::function<void()> action_;
    MenuPresenter presenter_;
};

} // namespace veltrip
