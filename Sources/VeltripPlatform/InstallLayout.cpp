/*
 * Finds the pop-up program from the path of a running program by testing whether an executable
 * stands in the configured helper folder. That one test decides both whether the tree counts as
 * installed and which path popupProgram returns.
 */
#include "VeltripPlatform/InstallLayout.h"

#include "VeltripPlatform/ProcessStarter.h"

namespace veltrip::InstallLayout {

namespace {

std::string folderOf(const std::string& program) {
    // Keeps the trailing slash; without any slash, npos + 1 wraps to 0 and the result is empty.
    return program.substr(0, program.find_last_of('/') + 1);
}

std::string installedPopupProgram(const std::string& program) {
    return folderOf(program) + std::string(helperFolderFromPrograms()) + "/" + popupProgramName;
}

} // namespace

std::string_view helperFolderFromPrograms() {
    return VELTRIP_HELPER_FOLDER_FROM_PROGRAMS;
}

std::string popupProgram(const std::string& menuProgram) {
    if (isInstalled(menuProgram))
        return installedPopupProgram(menuProgram);
    return folderOf(menuProgram) + popupProgramName;
}

bool isInstalled(const std::string& program) {
    return ProcessStarter::isExecutableFile(installedPopupProgram(program));
}

} // namespace veltrip::InstallLayout
