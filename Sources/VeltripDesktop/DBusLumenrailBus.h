#pragma once

#include "VeltripPlatform/LumenrailBus.h"

#include <QDBusMessage>
#include <QObject>

class QDBusServiceWatcher;

namespace veltrip {

// Lumenrail's notifications as signals on the D-Bus session bus: it emits "drawnAnchors" on the
// interface "com.olvane.Lumenrail" with one a{sv} argument whose values are lists of numbers, and
// listens for "requestDrawnAnchors" on the same interface. A program is known by the bus name it
// owns; its end is that name losing its owner. Only names under Lumenrail's own (the interface's
// name and the names below it) are watched: Lumenrail's helpers are the only programs whose end
// matters here, and the bus then tells nothing of anyone else's names.
class DBusLumenrailBus final : public QObject, public LumenrailBus {
    Q_OBJECT

public:
    static constexpr const char* interface = "com.olvane.Lumenrail";
    static constexpr const char* announcementMember = "drawnAnchors";
    static constexpr const char* requestMember = "requestDrawnAnchors";
    static constexpr const char* requestPath = "/com/olvane/veltrip";

    DBusLumenrailBus();

    void observeAnnouncements(std::function<void(const Announcement&)> handler) override;
    void observeTerminations(std::function<void(const std::string& identifier)> handler) override;
    void requestAnnouncements() override;
    std::optional<std::int32_t> runningProcess(const std::string& prefix) override;

    // The announcement a signal's arguments carry; empty unless it is exactly one a{sv} whose every
    // value is a list of numbers.
    static Announcement decode(const QList<QVariant>& arguments);

private slots:
    void onAnnouncement(const QDBusMessage& message);
    void onNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    std::vector<std::function<void(const Announcement&)>> announcementHandlers_;
    std::vector<std::function<void(const std::string&)>> terminationHandlers_;
    bool listeningForAnnouncements_ = false;
    QDBusServiceWatcher* terminationWatcher_ = nullptr;
};

} // namespace veltrip
