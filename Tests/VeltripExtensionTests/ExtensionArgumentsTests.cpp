#include "VeltripExtension/ExtensionArguments.h"

#include <gtest/gtest.h>

#include <map>

namespace veltrip {
namespace {

using Kind = FinderSyncHost::MenuKind;

ExtensionArguments::Parsed parse(std::vector<std::string> arguments,
                                 std::map<std::string, std::string> environment = {}) {
    return ExtensionArguments::parse(
        arguments,
        [environment](const std::string& name) -> std::optional<std::string> {
            auto found = environment.find(name);
            return found == environment.end() ? std::nullopt : std::optional<std::string>(found->second);
        },
        "/home/u/work");
}

TEST(ExtensionArguments, ReadsTheFileManagersFacts) {
    struct Case {
        std::vector<std::string> arguments;
        ExtensionArguments::Mode mode;
        FinderSyncHost host;
        std::string choosePath;
    };
    const std::vector<Case> cases = {
        {{"--kind", "items", "--target", "/d", "--", "/d/a", "--print"},
         ExtensionArguments::Mode::popup,
         {Kind::contextualMenuForItems, {"/d/a", "/home/u/work/--print"}, "/d"},
         ""},
        {{"--kind=sidebar", "--target=/d", "--print"},
         ExtensionArguments::Mode::print,
         {Kind::contextualMenuForSidebar, {}, "/d"},
         ""},
        {{"--kind", "toolbar", "--choose", "Veltrip/Copy to/Desktop", "/d/a"},
         ExtensionArguments::Mode::choose,
         {Kind::toolbarItemMenu, {"/d/a"}, std::nullopt},
         "Veltrip/Copy to/Desktop"},
        {{"--target", "sub", "a.txt", "../b"},
         ExtensionArguments::Mode::popup,
         {Kind::contextualMenuForItems, {"/home/u/work/a.txt", "/home/u/work/../b"}, "/home/u/work/sub"},
         ""},
        {{"--target", "/d"},
         ExtensionArguments::Mode::popup,
         {Kind::contextualMenuForContainer, {}, "/d"},
         ""},
    };
    for (const auto& c : cases) {
        const auto parsed = parse(c.arguments);
        ASSERT_TRUE(parsed.arguments) << parsed.error;
        EXPECT_EQ(parsed.arguments->mode, c.mode);
        EXPECT_EQ(parsed.arguments->host, c.host);
        EXPECT_EQ(parsed.arguments->choosePath, c.choosePath);
    }
}

TEST(ExtensionArguments, FallsBackToWhatGnomeFilesHandsItsScripts) {
    // The plain path list is there too, but a name holding a line break splits in it: the URIs are
    // what counts. Remote and odd URIs are dropped; a name's bytes arrive as they are.
    const std::map<std::string, std::string> environment = {
        {"NAUTILUS_SCRIPT_SELECTED_FILE_PATHS", "/home/u/NL/x\nvictim.txt\n/home/u/My Files/c\n"},
        {"NAUTILUS_SCRIPT_SELECTED_URIS", "file:///home/u/NL/x%0Avictim.txt\nsftp://host/srv/f\n"
                                          "file:///home/u/My%20Files/c/\nfile:///home/u/Odd/%FF.txt\n"},
        {"NAUTILUS_SCRIPT_CURRENT_URI", "file:///home/u/My%20Files/"}};
    auto parsed = parse({"--print"}, environment);
    ASSERT_TRUE(parsed.arguments);
    EXPECT_EQ(parsed.arguments->host,
              (FinderSyncHost{Kind::contextualMenuForItems,
                              {"/home/u/NL/x\nvictim.txt", "/home/u/My Files/c", "/home/u/Odd/\xff.txt"},
                              "/home/u/My Files"}));

    // A background click: nothing selected, so the folder's own menu.
    parsed =
        parse({}, {{"NAUTILUS_SCRIPT_SELECTED_URIS", ""}, {"NAUTILUS_SCRIPT_CURRENT_URI", "file:///srv"}});
    ASSERT_TRUE(parsed.arguments);
    EXPECT_EQ(parsed.arguments->host, (FinderSyncHost{Kind::contextualMenuForContainer, {}, "/srv"}));

    // A folder that is not on this machine has no path the app could work in.
    parsed = parse({}, {{"NAUTILUS_SCRIPT_CURRENT_URI", "sftp://host/srv"}});
    ASSERT_TRUE(parsed.arguments);
    EXPECT_EQ(parsed.arguments->host.targetedPath, std::nullopt);

    // Facts on the command line win over the environment; trailing slashes are dropped, but not "/".
    parsed = parse({"/x/", "--target", "/d//"}, environment);
    ASSERT_TRUE(parsed.arguments);
    EXPECT_EQ(parsed.arguments->host, (FinderSyncHost{Kind::contextualMenuForItems, {"/x"}, "/d"}));
    parsed = parse({"--target=/", "/"}, environment);
    ASSERT_TRUE(parsed.arguments);
    EXPECT_EQ(parsed.arguments->host, (FinderSyncHost{Kind::contextualMenuForItems, {"/"}, "/"}));
}

TEST(ExtensionArguments, RejectsWhatItCannotRead) {
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{"--kind", "desktop"}, "unknown menu kind \"desktop\": use items, container, sidebar or toolbar"},
        {{"--kind"}, "--kind needs one of items, container, sidebar, toolbar"},
        {{"--target"}, "--target needs a folder"},
        {{"--choose="}, "--choose needs a menu path such as \"Veltrip/Copy to/Desktop\""},
        {{"--print", "--choose", "Veltrip/Settings…"}, "--print and --choose cannot be used together"},
        {{"--frobnicate"}, "unknown option --frobnicate"},
    };
    for (const auto& c : cases) {
        const auto parsed = parse(c.arguments);
        EXPECT_FALSE(parsed.arguments);
        EXPECT_EQ(parsed.error, c.error);
    }
}

} // namespace
} // namespace veltrip
