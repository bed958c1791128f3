#pragma once

#include <QApplication>

#include <memory>

namespace veltrip::testing {

// The QApplication a widget test needs, made for the test's lifetime (offscreen under ctest).
class QtTestApp {
public:
    QtTestApp() : application_(std::make_unique<QApplication>(argc_, argv_)) {}

private:
    int argc_ = 1;
    char name_[8] = "veltrip";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

} // namespace veltrip::testing
