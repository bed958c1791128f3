#include "VeltripPlatform/InstallLayout.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace veltrip {
namespace {

class InstallLayoutTest : public testing::TempHome {
protected:
    void executable(const std::string& relative) {
        writeFile(path(relative), "#!/bin/sh\n");
        ASSERT_EQ(::chmod(path(relative).c_str(), 0755), 0);
    }
};

// The build tree keeps every program in one folder; an install puts the pop-up program, which only
// the menu program runs, in the helper folder beside bin/, wherever the tree was unpacked.
TEST_F(InstallLayoutTest, ThePopupProgramIsFoundWhereTheTreeKeepsIt) {
    EXPECT_EQ(InstallLayout::helperFolderFromPrograms(), "../libexec/veltrip");

    executable("build/bin/veltrip-extension");
    executable("build/bin/veltrip-extension-popup");
    EXPECT_FALSE(InstallLayout::isInstalled(path("build/bin/veltrip-extension")));
    EXPECT_EQ(InstallLayout::popupProgram(path("build/bin/veltrip-extension")),
              path("build/bin/veltrip-extension-popup"));

    executable("root/usr/bin/veltrip-extension");
    executable("root/usr/libexec/veltrip/veltrip-extension-popup");
    EXPECT_TRUE(InstallLayout::isInstalled(path("root/usr/bin/veltrip-extension")));
    EXPECT_TRUE(InstallLayout::isInstalled(path("root/usr/bin/veltrip")));
    EXPECT_EQ(InstallLayout::popupProgram(path("root/usr/bin/veltrip-extension")),
              path("root/usr/bin/../libexec/veltrip/veltrip-extension-popup"));

    // A helper folder whose pop-up program cannot run is no installed tree.
    ASSERT_EQ(::chmod(path("root/usr/libexec/veltrip/veltrip-extension-popup").c_str(), 0644), 0);
    EXPECT_FALSE(InstallLayout::isInstalled(path("root/usr/bin/veltrip-extension")));
    EXPECT_EQ(InstallLayout::popupProgram(path("root/usr/bin/veltrip-extension")),
              path("root/usr/bin/veltrip-extension-popup"));
}

} // namespace
} // namespace veltrip
