#pragma once

#include "VeltripCore/SetupHealth/AutomationPermissionStatus.h"

#include <QDBusConnection>
#include <QString>

#include <chrono>

namespace veltrip {

// Whether the app may drive the file manager: the process that owns org.freedesktop.FileManager1 on
// the session bus. Shared by the Shelf's folder reader, the keyboard shuttle and Setup Health.
class FinderAutomation {
public:
    virtual ~FinderAutomation() = default;

    // Blocks until the file manager answers or gives up: call it off the main thread.
    // `askUserIfNeeded` lets the question reach the user when the answer is still open; a desktop
    // with no consent prompt answers without it, but callers keep asking as if one could appear.
    virtual AutomationPermissionStatus status(bool askUserIfNeeded) = 0;
};

// Asks the file manager over D-Bus without ever starting one: a name without an owner is
// `targetUnavailable`. Nemo, Thunar and Dolphin, whose folders only their window titles tell, are
// `granted` with their full-path preference on and `denied` with it off; Caja, which tells them in no
// way, is `denied`. Of any other file manager, a read of
// its "OpenWindowsWithLocations" property that is answered is `granted`, one refused with
// org.freedesktop.DBus.Error.AccessDenied `denied`; anything else, a timeout included, `unknown`.
// Safe on any thread.
class DBusFinderAutomation final : public FinderAutomation {
public:
    static constexpr std::chrono::milliseconds timeout{1000};

    // The session bus.
    DBusFinderAutomation();
    // The bus of a connection opened elsewhere (tests run their own bus daemon).
    explicit DBusFinderAutomation(QString connectionName);

    AutomationPermissionStatus status(bool askUserIfNeeded) override;

private:
    QDBusConnection bus() const;

    QString connectionName_;
};

} // namespace veltrip
