#pragma once

#include "VeltripPlatform/Workspace.h"

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltrip {

// Reveals items through the file manager's org.freedesktop.FileManager1 ShowItems on the session
// bus: one request per folder, for the first few folders (the rest are named in the log). When no
// file manager is there to take a request, it opens that folder with xdg-open instead, so the user
// still lands next to the items, only without the selection; a request that is merely slow to be
// answered is left to the file manager. A folder opens through FileManager1 ShowFolders (with xdg-open
// when that call fails), other items through xdg-open; links go through Qt's desktop services.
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
    void showFolderItems(const std::string& folder, const std::vector<std::string>& items);
    void openWithDefaultHandler(const std::string& path);

    QDBusConnection bus_;
    Launcher launch_;
    // The file manager's calls not answered yet.
    QObject pendingCalls_;
};

} // namespace veltrip
