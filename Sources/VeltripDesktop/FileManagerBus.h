#pragma once

#include <QDBusConnection>

#include <chrono>
#include <optional>

// The freedesktop file-manager service on the session bus, which GNOME Files, Nemo and Thunar each
// offer: where the app asks to show folders and items, and whose owner is the desktop's file manager.
namespace veltrip::FileManagerBus {

inline constexpr const char* service = "org.freedesktop.FileManager1";
inline constexpr const char* path = "/org/freedesktop/FileManager1";
inline constexpr const char* interface = "org.freedesktop.FileManager1";

// The process that owns the service, as the bus daemon tells it; none without an owner or an
// answer within `timeout`. Never starts a file manager. Blocks for the daemon's answer only.
std::optional<int> ownerProcess(const QDBusConnection& bus, std::chrono::milliseconds timeout);

} // namespace veltrip::FileManagerBus
