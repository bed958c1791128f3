#include "VeltripCore/Channel/Preferences.h"

#include "VeltripCore/Channel/SharedPaths.h"

#include <cerrno>

namespace veltrip::Preferences {

namespace {

constexpr const char* legacyConflictKey = "defaultConflictResolution";
constexpr const char* olderSuiteName = "group.com.olvane.veltrip";

const char* openAppKey(OpenAppKind kind) {
    switch (kind) {
    case OpenAppKind::terminal:
        return "openTerminalEnabled";
    case OpenAppKind::iterm:
        return "openITermEnabled";
    case OpenAppKind::editor:
        return "openEditorEnabled";
    }
    return "openTerminalEnabled";
}

// The settings whose absence means "on".
bool boolDefaultingToTrue(const char* key) {
    DefaultsSuite suite = defaults();
    return suite.contains(key) ? suite.boolValue(key) : true;
}

// The suites that may hold the old stored conflict choice, in the order they are visited. The older
// suite is a file of its own that can always be opened, with or without a group container.
std::vector<DefaultsSuite> conflictSuites() {
    return {defaults(), DefaultsSuite(olderSuiteName)};
}

} // namespace

std::optional<DefaultsSuite> appGroupSuite() {
    if (!SharedPaths::appGroupContainerDir())
        return std::nullopt;
    return DefaultsSuite(SharedPaths::appGroupID);
}

DefaultsSuite defaults() {
    if (auto suite = appGroupSuite())
        return *suite;
    return DefaultsSuite(std::string("standard-") + program_invocation_short_name);
}

bool keyboardShuttleEnabled() {
    return defaults().boolValue("keyboardShuttleEnabled");
}
void setKeyboardShuttleEnabled(bool enabled) {
    defaults().set("keyboardShuttleEnabled", enabled);
}

bool openAppUserEnabled(OpenAppKind kind) {
    return boolDefaultingToTrue(openAppKey(kind));
}
void setOpenAppUserEnabled(OpenAppKind kind, bool enabled) {
    defaults().set(openAppKey(kind), enabled);
}

bool showInMenuBarEnabled() {
    return boolDefaultingToTrue("showInMenuBar");
}
void setShowInMenuBarEnabled(bool enabled) {
    defaults().set("showInMenuBar", enabled);
}

bool didDismissSetupTips() {
    return defaults().boolValue("setupTipsDismissed");
}
void setDidDismissSetupTips(bool dismissed) {
    defaults().set("setupTipsDismissed", dismissed);
}

bool hasShownSetupHealth() {
    return defaults().boolValue("setupHealthShown");
}
void setHasShownSetupHealth(bool shown) {
    defaults().set("setupHealthShown", shown);
}

ShelfDockGeometry::Position shelfPosition() {
    auto text = defaults().string("shelfPosition");
    auto position = text ? fromString<ShelfDockGeometry::Position>(*text) : std::nullopt;
    return position.value_or(ShelfDockGeometry::Position::right);
}

void setShelfPosition(ShelfDockGeometry::Position position) {
    defaults().set("shelfPosition", std::string(toString(position)));
}

std::optional<Point> shelfFloatingTopLeft() {
    DefaultsSuite suite = defaults();
    auto values = suite.all();
    auto x = values.find("shelfFloatingTopLeftX");
    auto y = values.find("shelfFloatingTopLeftY");
    if (x == values.end() || y == values.end())
        return std::nullopt;
    auto number = [](const DefaultsSuite::Value& value) {
        if (auto* d = std::get_if<double>(&value))
            return *d;
        if (auto* i = std::get_if<std::int64_t>(&value))
            return static_cast<double>(*i);
        return 0.0;
    };
    return Point{number(x->second), number(y->second)};
}

void setShelfFloatingTopLeft(Point point) {
    defaults().update([&](DefaultsSuite::Values& values) {
        values["shelfFloatingTopLeftX"] = point.x;
        values["shelfFloatingTopLeftY"] = point.y;
    });
}

std::optional<OpenAppAvailability> storedOpenAppAvailability() {
    return storedOpenAppAvailability(defaults());
}

std::optional<OpenAppAvailability> storedOpenAppAvailability(const DefaultsSuite& suite) {
    auto bytes = suite.data("openAppAvailability");
    if (!bytes)
        return std::nullopt;
    return OpenAppAvailability::fromJSONData(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

OpenAppAvailability openAppAvailability() {
    return storedOpenAppAvailability().value_or(OpenAppAvailability::conservativeDefault());
}

void setOpenAppAvailability(const std::optional<OpenAppAvailability>& availability) {
    if (!availability) {
        defaults().remove("openAppAvailability");
        return;
    }
    std::string json = availability->jsonData();
    defaults().set("openAppAvailability", DefaultsSuite::Data(json.begin(), json.end()));
}

std::vector<std::string> storedLegacyConflictResolutions() {
    std::vector<std::string> found;
    for (const auto& suite : conflictSuites()) {
        if (auto text = suite.string(legacyConflictKey))
            found.push_back(*text);
    }
    return found;
}

std::vector<std::string> migrateLegacyConflictResolutionToPrompt() {
    std::vector<std::string> removed;
    for (auto& suite : conflictSuites()) {
        if (auto text = suite.string(legacyConflictKey)) {
            removed.push_back(*text);
            suite.remove(legacyConflictKey);
        }
    }
    return removed;
}

} // namespace veltrip::Preferences
