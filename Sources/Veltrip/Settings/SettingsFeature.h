#pragma once

namespace veltrip {

class AppDelegate;

// The Settings window and what its switches change in the running app, and the support prompts.
class SettingsFeature {
public:
    explicit SettingsFeature(AppDelegate& app) : app_(app) {}

    // The menu action and the showPreferences verb.
    void showPreferences();
    // The tray's support item: the support message, modal for the whole app.
    void contactSupport();

private:
    AppDelegate& app_;
};

} // namespace veltrip
