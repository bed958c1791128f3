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
        application_.emplace();
    }
    void TearDown() override {
        application_.reset();
        TempHome::TearDown();
    }

private:
    std::optional<QtTestApp> application_;
};

} // namespace veltrip::testing
