#pragma once

#include "QtTestApp.h"
#include "TempHome.h"

#include <optional>

namespace veltrip::testing {

// A temporary home and the QApplication, for tests of windows and menus.
class GuiTest : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        beforeApplication();
        application_.emplace();
    }
    void TearDown() override {
        application_.reset();
        TempHome::TearDown();
    }

    // What the application finds in place when it starts (a desktop's session bus), in the home.
    virtual void beforeApplication() {}

private:
    std::optional<QtTestApp> application_;
};

} // namespace veltrip::testing
