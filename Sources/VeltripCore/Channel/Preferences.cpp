#include "VeltripCore/Channel/Preferences.h"

#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Channel/VTLog.h"

#include "VeltripPlatform/FileSystem.h"

#include <cerrno>

namespace veltrip::Preferences {

namespace {

constexpr const char* olderSuiteName = "group.com.olvane.veltrip";

template <typename T> T stored(const PreferenceKey<T>& key) {
    return key.read(defaults());
}

template <typename T> void store(const PreferenceKey<T>& key, const T& value) {
    DefaultsSuite suite = defaults();
    key.write(suite, value);
}

// The suites that may hold the old stored conflict choice, in the order they are visited. The older
// suite is a file of its own that can always be opened, with or without a group container.
std::vector<DefaultsSuite> conflictSuites() {
    return {defaults(), DefaultsSuite(olderSuiteName, VTLog::write)};
}

} // namespace

std::optional<DefaultsSuite> appGroupSuite() {
    if (!SharedPaths::appGroupContainerDir())
        return std::nullopt;
    // Only the app writes the settings, so what a write sets aside is told in its log. Until an agent
    // of this version has moved an older version's settings over, they are read where they are.
    DefaultsSuite current(SharedPaths::groupSettingsSuite, VTLog::write);
    if (!FileSystem::exists(current.filePath())) {
        DefaultsSuite older(SharedPaths::appGroupID, VTLog::write);
        if (FileSystem::exists(older.filePath()))
            return older;
    }
    return current;
}

DefaultsSuite defaults() {
    if (auto suite = appGroupSuite())
        return *suite;
    return DefaultsSuite(std::string("standard-") + program_invocation_short_name, VTLog::write);
}

const PreferenceKey<bool>& Keys::openAppEnabled(OpenAppKind kind) {
    switch (kind) {
    case OpenAppKind::terminal:
        return openTerminalEnabled;
    case OpenAppKind::iterm:
        return openITermEnabled;
    case OpenAppKind::editor:
        return openEditorEnabled;
    }
    return openTerminalEnabled;
}

bool keyboardShuttleEnabled() {
    return stored(Keys::keyboardShuttleEnabled);
}
void setKeyboardShuttleEnabled(bool enabled) {
    store(Keys::keyboardShuttleEnabled, enabled);
}

bool openAppUserEnabled(OpenAppKind kind) {
    return stored(Keys::openAppEnabled(kind));
}
void setOpenAppUserEnabled(OpenAppKind kind, bool enabled) {
    store(Keys::openAppEnabled(kind), enabled);
}

bool showInMenuBarEnabled() {
    return stored(Keys::showInMenuBar);
}
void setShowInMenuBarEnabled(bool enabled) {
    store(Keys::showInMenuBar, enabled);
}

bool didDismissSetupTips() {
    return stored(Keys::setupTipsDismissed);
}
void setDidDismissSetupTips(bool dismissed) {
    store(Keys::setupTipsDismissed, dismissed);
}

bool hasShownSetupHealth() {
    return stored(Keys::setupHealthShown);
}
void setHasShownSetupHealth(bool shown) {
    store(Keys::setupHealthShown, shown);
}

ShelfDockGeometry::Position shelfPosition() {
    return stored(Keys::shelfPosition);
}
void setShelfPosition(ShelfDockGeometry::Position position) {
    store(Keys::shelfPosition, position);
}

std::optional<Point> shelfFloatingTopLeft() {
    const DefaultsSuite suite = defaults().snapshot();
    const auto x = Keys::shelfFloatingTopLeftX.read(suite);
    const auto y = Keys::shelfFloatingTopLeftY.read(suite);
    if (!x || !y)
        return std::nullopt;
    return Point{*x, *y};
}

// Both halves in one write, so a reader never sees one without the other; not synchronised at once
// elsewhere either, as the Shelf stores it while it is dragged.
void setShelfFloatingTopLeft(Point point) {
    defaults().update([&](DefaultsSuite::Values& values) {
        values[Keys::shelfFloatingTopLeftX.name] = point.x;
        values[Keys::shelfFloatingTopLeftY.name] = point.y;
    });
}

std::optional<OpenAppAvailability> storedOpenAppAvailability() {
    return stored(Keys::openAppAvailability);
}

std::optional<OpenAppAvailability> storedOpenAppAvailability(const DefaultsSuite& suite) {
    return Keys::openAppAvailability.read(suite);
}

OpenAppAvailability openAppAvailability() {
    return storedOpenAppAvailability().value_or(OpenAppAvailability::conservativeDefault());
}

void setOpenAppAvailability(const std::optional<OpenAppAvailability>& availability) {
    store(Keys::openAppAvailability, availability);
}

std::vector<std::string> storedLegacyConflictResolutions() {
    std::vector<std::string> found;
    for (const auto& suite : conflictSuites()) {
        if (auto text = Keys::legacyConflictResolution.read(suite))
            found.push_back(*text);
    }
    return found;
}

std::vector<std::string> migrateLegacyConflictResolutionToPrompt() {
    std::vector<std::string> removed;
    for (auto& suite : conflictSuites()) {
        if (auto text = Keys::legacyConflictResolution.read(suite)) {
            removed.push_back(*text);
            Keys::legacyConflictResolution.remove(suite);
        }
    }
    return removed;
}

} // namespace veltrip::Preferences
