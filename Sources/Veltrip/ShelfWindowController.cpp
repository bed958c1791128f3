#include "Veltrip/ShelfWindowController.h"

#include "VeltripDesktop/DesktopWorkspace.h"
#include "VeltripDesktop/QtMainQueue.h"

namespace veltrip {

namespace {

// The desktop's file manager, reached only once the Shelf first reveals or opens something, so a
// Shelf that never does so never connects to the session bus.
class LazyDesktopWorkspace final : public Workspace {
public:
    void activateFileViewerSelecting(const std::vector<std::string>& paths) override {
        desktop().activateFileViewerSelecting(paths);
    }
    void open(const std::string& path) override { desktop().open(path); }

private:
    DesktopWorkspace& desktop() {
        if (!workspace_)
            workspace_ = std::make_unique<DesktopWorkspace>();
        return *workspace_;
    }

    std::unique_ptr<DesktopWorkspace> workspace_;
};

} // namespace

ShelfWindowController::ShelfWindowController()
    : mainQueue_(std::make_unique<QtMainQueue>()), workspace_(std::make_unique<LazyDesktopWorkspace>()),
      model_(
          std::make_unique<ShelfModel>(Shelf::storeURL(), ShelfModel::Services{*mainQueue_, *workspace_})) {}

ShelfWindowController::~ShelfWindowController() = default;

} // namespace veltrip
