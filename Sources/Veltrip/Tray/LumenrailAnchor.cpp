/*
 * Switches the tray icon between two modes according to what Lumenrail announces. Announcements
 * and terminations from the bus set or clear the drawn position, and syncMenu then gives the
 * status item either the menu itself or an action that calls popMenu. A click in the second mode
 * first checks that the Lumenrail process still exists, then places the menu by hand. The menu is
 * owned here, while the item is only watched.
 */
#include "Veltrip/Tray/LumenrailAnchor.h"

#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripDesktop/DBusLumenrailBus.h"

#include <QGuiApplication>
#include <QScreen>

#include <cerrno>
#include <csignal>

namespace veltrip {

namespace {

std::optional<QRect> firstScreenGeometry() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (!screens.isEmpty())
        return screens.front()->geometry();
    if (QScreen* primary = QGuiApplication::primaryScreen())
        return primary->geometry();
    return std::nullopt;
}

bool processIsGone(std::int32_t pid) {
    // Signal 0 delivers nothing and only tests the pid. A failure such as EPERM means the process
    // exists, so ESRCH alone counts as gone.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

LumenrailAnchor::LumenrailAnchor(Services services) : services_(std::move(services)) {}

LumenrailAnchor& LumenrailAnchor::shared() {
    static LumenrailAnchor anchor(Services{std::make_shared<DBusLumenrailBus>(), SharedPaths::appBundleID,
                                           firstScreenGeometry, processIsGone,
                                           [](QMenu* menu, QPoint point) { menu->popup(point); }});
    return anchor;
}

void LumenrailAnchor::start() {
    if (started_)
        return;
    started_ = true;
    // Both observers are in place before the positions are requested, so the answer cannot arrive
    // unheard.
    services_.bus->observeAnnouncements(
        [this](const LumenrailBus::Announcement& announcement) { apply(announcement); });
    services_.bus->observeTerminations([this](const std::string& identifier) {
        // A prefix test: an identifier that merely begins with lumenrailPrefix counts too.
        if (identifier.rfind(lumenrailPrefix, 0) != 0)
            return;
        // The pid is kept: the liveness check on the next click settles it.
        drawn_.reset();
        syncMenu();
    });
    services_.bus->requestAnnouncements();
}

void LumenrailAnchor::attachMenu(std::unique_ptr<QMenu> menu, StatusItem* item) {
    menuItem_ = item;
    statusMenu_ = std::move(menu);
    syncMenu();
}

std::optional<QPointF> LumenrailAnchor::anchorPoint() const {
    if (!drawn_)
        return std::nullopt;
    return QPointF(drawn_->x, drawn_->y - 4);
}

void LumenrailAnchor::forgetAnchor() {
    drawn_.reset();
    syncMenu();
}

void LumenrailAnchor::apply(const LumenrailBus::Announcement& announcement) {
    if (services_.ownBundleID.empty()) {
        forgetAnchor();
        return;
    }
    const auto entry = announcement.find(services_.ownBundleID);
    // An entry must hold exactly four numbers: x, y from the top, width and height.
    if (entry == announcement.end() || entry->second.size() != 4) {
        forgetAnchor();
        return;
    }
    const auto screen = services_.referenceScreen();
    if (!screen) {
        forgetAnchor();
        return;
    }
    referenceScreen_ = screen;
    // On a screen 1080 high, an icon announced at y 10 with height 24 gets y 1080 - 10 - 24 =
    // 1046, its lower edge. anchorPoint takes off 4 to give 1042, and popMenu turns that back into
    // 1080 - 1042 = 38 from the top, 4 below the icon's edge at 34.
    const auto& numbers = entry->second;
    // Announced from the top of the screen down; kept from its bottom up.
    drawn_ = Rect{numbers[0], screen->height() - numbers[1] - numbers[3], numbers[2], numbers[3]};
    // When the bus finds no process, the pid from an earlier announcement stays.
    if (auto pid = services_.bus->runningProcess(lumenrailPrefix))
        lumenrailPid_ = pid;
    syncMenu();
}

void LumenrailAnchor::syncMenu() {
    if (menuItem_.isNull() || !statusMenu_)
        return;
    if (!drawn_) {
        menuItem_->setAction({});
        menuItem_->setMenu(statusMenu_.get());
        return;
    }
    // The menu has to come off the item, because StatusItem prefers a menu to an action and
    // popMenu would never be called.
    menuItem_->setMenu(nullptr);
    menuItem_->setAction([this] { popMenu(); });
}

void LumenrailAnchor::popMenu() {
    if (!statusMenu_)
        return;
    if (drawn_ && lumenrailPid_ && services_.processIsGone(*lumenrailPid_)) {
        lumenrailPid_.reset();
        drawn_.reset();
        syncMenu();
    }
    if (auto point = anchorPoint(); point && referenceScreen_) {
        const double bottom = referenceScreen_->y() + referenceScreen_->height();
        services_.popUp(statusMenu_.get(), QPoint(qRound(point->x()), qRound(bottom - point->y())));
        return;
    }
    // Reached after the anchor was dropped above; syncMenu has then hung the menu on the item
    // again, so this click opens it there instead of coming back here.
    if (!menuItem_.isNull())
        menuItem_->performClick();
}

} // namespace veltrip
