#pragma once

#include "VeltripPlatform/Workspace.h"

#include <QDBusConnection>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltrip {

// Reveals items through the file manager's org.freedesktop.FileManager1 ShowItems on the session
// bus. When nothing answers there, it opens each item's folder with xdg-open instead, so the user
// still lands next to the item, only without the selection. A folder opens through FileManager1
// ShowFolders the same way, other items through xdg-open; links go through Qt's desktop services.
class DesktopWorkspace final : public Workspace {
public:
    // Starts a program detached, from an argument list (never a shell); false when it did not start.
    using Launcher =
        std::function<bool(const std::string& program, const std::vector<std::string>& arguments)>;

    DesktopWorkspace();
    DesktopWorkspace(QDBusConnection bus, Launcher launch);

    void activateFileViewerSelecting(const std::vector<std::string>& paths) override;
    void open(const std::string& path) override;
    // The default handler of the link's scheme (x-scheme-handler/<scheme>).
    std::optional<std::string> applicationNameToOpenURL(const std::string& url) override;
    bool openURL(const std::string& url) override;

private:
    void openWithDefaultHandler(const std::string& path);

    QDBusConnection bus_;
    Launcher launch_;
};

} // namespace veltrip
