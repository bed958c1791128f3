#pragma once

#include <memory>

namespace veltrip {

class AppDelegate;
class PreferencesWindowController;

// The Settings window and what its switches change in the running app, and the support prompts.
class SettingsFeature {
public:
    explicit SettingsFeature(AppDelegate& app);
    ~SettingsFeature();

    // The menu action and the showPreferences verb.
    void showPreferences();
    // The tray's support item: the support message, modal for the whole app.
    void contactSupport();

    // The Settings window, made on first use and kept.
    PreferencesWindowController& prefsWindowController();

private:
    AppDelegate& app_;
    std::unique_ptr<PreferencesWindowController> prefsWindowController_;
};

} // namespace veltrip
