#pragma once

#include "Veltrip/Tray/StatusItem.h"

#include "VeltripPlatform/LumenrailBus.h"

#include <QMenu>
#include <QPointer>
#include <QRect>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace veltrip {

// Cooperation with Lumenrail, which may draw the app's tray icon somewhere else: while Lumenrail
// says where it draws it, a click on the icon pops the status menu just below that place by hand;
// otherwise the menu hangs on the icon as usual. Main thread only.
class LumenrailAnchor {
public:
    static constexpr const char* lumenrailPrefix = "com.olvane.Lumenrail";

    // In points, with y measured up from the bottom edge of the first screen.
    struct Rect {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        bool operator==(const Rect&) const = default;
    };

    struct Services {
        std::shared_ptr<LumenrailBus> bus;
        std::string ownBundleID;
        // The first screen's geometry in desktop coordinates; none without a screen.
        std::function<std::optional<QRect>()> referenceScreen;
        // Whether a process is known to be gone (signal 0 finds no such process).
        std::function<bool(std::int32_t pid)> processIsGone;
        // Shows a menu with its top-left corner at a point in desktop coordinates.
        std::function<void(QMenu*, QPoint)> popUp;
    };

    explicit LumenrailAnchor(Services services);
    // The app's one anchor, on the session bus and the real screens.
    static LumenrailAnchor& shared();

    // Listens and asks for the current positions; later calls do nothing.
    void start();
    // Remembers the item (until it is destroyed) and the menu, replacing earlier ones, then puts
    // them into the mode that matches what is known.
    void attachMenu(std::unique_ptr<QMenu> menu, StatusItem* item);

    const std::optional<Rect>& drawn() const { return drawn_; }
    std::optional<std::int32_t> lumenrailPid() const { return lumenrailPid_; }
    // Where the menu's top-left corner goes while an anchor is known, in the coordinates of `drawn`.
    std::optional<QPointF> anchorPoint() const;

private:
    void apply(const LumenrailBus::Announcement& announcement);
    void forgetAnchor();
    void syncMenu();
    void popMenu();

    Services services_;
    bool started_ = false;
    QPointer<StatusItem> menuItem_;
    std::unique_ptr<QMenu> statusMenu_;
    std::optional<Rect> drawn_;
    std::optional<QRect> referenceScreen_;
    std::optional<std::int32_t> lumenrailPid_;
};

} // namespace veltrip
