#pragma once

#include "TempHome.h"

#include <QApplication>

#include <memory>

namespace veltrip::testing {

// A temporary home and a QApplication on the offscreen platform, for tests of windows and menus.
class GuiTest : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        application_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override {
        application_.reset();
        TempHome::TearDown();
    }

private:
    int argc_ = 1;
    char name_[8] = "veltrip";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

} // namespace veltrip::testing
