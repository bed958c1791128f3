#pragma once

namespace veltrip {

class AppDelegate;

// The Settings window and what its switches change in the running app.
class SettingsFeature {
public:
    explicit SettingsFeature(AppDelegate& app) : app_(app) {}

    // The menu action and the showPreferences verb.
    void showPreferences();

private:
    AppDelegate& app_;
};

} // namespace veltrip
