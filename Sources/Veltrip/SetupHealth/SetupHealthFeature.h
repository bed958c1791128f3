#pragma once

namespace veltrip {

class AppDelegate;

// The Setup Health window: what the app needs from the desktop and whether it has it.
class SetupHealthFeature {
public:
    explicit SetupHealthFeature(AppDelegate& app) : app_(app) {}

    void showSetupHealth();
    // At launch: the window comes up by itself until it has been shown once.
    void showSetupHealthOnFirstRunIfNeeded();

private:
    AppDelegate& app_;
};

} // namespace veltrip
