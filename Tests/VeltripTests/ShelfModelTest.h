#pragma once

#include "AppProcess.h"
#include "GuiTest.h"
#include "RecordingWorkspace.h"

#include "Veltrip/Shelf/ShelfModel.h"

#include "VeltripPlatform/PumpedMainQueue.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace veltrip::testing {

// A Shelf model over a temporary home, on a pumped main queue with a recording file manager; it
// keeps every property it is told about.
class ShelfModelTest : public GuiTest {
protected:
    ShelfModel& model() {
        if (!model_) {
            model_ = std::make_unique<ShelfModel>(store_.empty() ? store() : store_,
                                                  ShelfModel::Services{mainQueue_, workspace_});
            model_->observe([this](ShelfModel::Property property) { heard_.push_back(property); });
        }
        return *model_;
    }
    void TearDown() override {
        model_.reset();
        GuiTest::TearDown();
    }

    std::string store() const { return path("home/.local/share/Veltrip/shelf.json"); }
    // A file under the temporary root, made on the way.
    std::string file(const std::string& name) {
        writeFile(path(name), name);
        return path(name);
    }
    std::vector<std::string> paths() const {
        std::vector<std::string> list;
        for (const auto& item : model_->items())
            list.push_back(item.path);
        return list;
    }
    std::string idOf(const std::string& itemPath) const {
        for (const auto& item : model_->items()) {
            if (item.path == itemPath)
                return item.id;
        }
        return {};
    }
    static bool logged(const std::string& line) { return testing::logged(line); }

    PumpedMainQueue mainQueue_;
    RecordingWorkspace workspace_;
    std::vector<ShelfModel::Property> heard_;
    std::unique_ptr<ShelfModel> model_;
    // Where the model keeps its items when not in the support folder.
    std::string store_;
};

} // namespace veltrip::testing
