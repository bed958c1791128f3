/*
 * Adds the user's and the system's icon folders to Qt's search paths, then sets the installed
 * theme as the current or the fallback one. The paths have to come first, because isInstalled()
 * looks for a theme through them.
 */
#include "VeltripDesktop/IconTheme.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QString>
#include <QStringList>

namespace veltrip::IconTheme {

namespace {

constexpr const char* installedTheme = "Adwaita";

// Where freedesktop.org desktops keep icon themes. Qt's desktop platforms search
// them already; others (the offscreen one, for instance) search none of them.
QStringList xdgIconFolders() {
    QStringList folders = {QDir::homePath() + QStringLiteral("/.icons")};
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    folders << dataHome + QStringLiteral("/icons");
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    // With XDG_DATA_DIRS as "/a::/b" this adds /a/icons and /b/icons; the empty part is skipped.
    for (const QString& folder : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders << folder + QStringLiteral("/icons");
    return folders;
}

bool isInstalled(const QString& theme) {
    // An empty name would otherwise test for an index.theme in the search folder itself.
    if (theme.isEmpty())
        return false;
    const QStringList folders = QIcon::themeSearchPaths();
    for (const QString& folder : folders) {
        if (QFile::exists(folder + QLatin1Char('/') + theme + QStringLiteral("/index.theme")))
            return true;
    }
    return false;
}

} // namespace

void useInstalledTheme() {
    static bool done = false;
    if (done)
        return;
    done = true;
    // Qt's own paths stay in front, and a folder already among them is not added twice.
    QStringList searched = QIcon::themeSearchPaths();
    for (const QString& folder : xdgIconFolders()) {
        if (!searched.contains(folder))
            searched << folder;
    }
    QIcon::setThemeSearchPaths(searched);
    const QString theme = QString::fromLatin1(installedTheme);
    if (!isInstalled(theme))
        return;
    // "hicolor" is every theme's base, not a theme of its own.
    const QString current = QIcon::themeName();
    // A named theme without an index.theme in the search paths counts as no theme and is replaced.
    if (current == QStringLiteral("hicolor") || !isInstalled(current))
        QIcon::setThemeName(theme);
    else
        QIcon::setFallbackThemeName(theme);
}

} // namespace veltrip::IconTheme
