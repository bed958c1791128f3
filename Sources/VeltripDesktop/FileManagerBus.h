#pragma once

// The freedesktop file-manager service on the session bus, which GNOME Files, Nemo and Thunar each
// offer: where the app asks to show folders and items, and whose owner is the desktop's file manager.
namespace veltrip::FileManagerBus {

inline constexpr const char* service = "org.freedesktop.FileManager1";
inline constexpr const char* path = "/org/freedesktop/FileManager1";
inline constexpr const char* interface = "org.freedesktop.FileManager1";

} // namespace veltrip::FileManagerBus
