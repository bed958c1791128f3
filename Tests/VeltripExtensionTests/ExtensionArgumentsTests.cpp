#include "VeltripExtension/ExtensionArguments.h"

#include <gtest/gtest.h>

#include <map>

namespace veltrip {
namespace {

using Kind = FinderSyncHost::MenuKind;

// The program runs in /home/u/work.
ExtensionArguments::Parsed parse(std::vector<std::string> arguments,
                                 std::map<std::string, std::string> environment = {}) {
    return ExtensionArguments::parse(
        arguments,
        [environment](const std::string& name) -> std::optional<std::string> {
            auto found = environment.find(name);
            return found == environment.end() ? std::nullopt : std::optional<std::string>(found->second);
        },
        [](const std::string& path) { return path == "/home/u/work"; });
}

TEST(ExtensionArguments, ReadsTheFileManagersFacts) {
    struct Case {
        std::vector<std::string> arguments;
        ExtensionArguments::Mode mode;
        FinderSyncHost host;
        std::string choosePath;
    };
    const std::vector<Case> cases = {
        // After "--" every word is a path, even one that reads like an option.
        {{"--kind", "items", "--target", "/d", "--", "/d/a", "/d/--print"},
         ExtensionArguments::Mode::popup,
         {Kind::contextualMenuForItems, {"/d/a", "/d/--print"}, "/d"},
         ""},
        {{"--kind=sidebar", "--target=/d", "--print"},
         ExtensionArguments::Mode::print,
         {Kind::contextualMenuForSidebar, {}, "/d"},
         ""},
        {{"--kind", "toolbar", "--choose", "Veltrip/Copy to/Desktop", "--", "/d/a"},
         ExtensionArguments::Mode::choose,
         {Kind::toolbarItemMenu, {"/d/a"}, std::nullopt},
         "Veltrip/Copy to/Desktop"},
        {{"--target", "/d"},
         ExtensionArguments::Mode::popup,
         {Kind::contextualMenuForContainer, {}, "/d"},
         ""},
        // Without a target, the folder of the selected items is the one they share.
        {{"--kind", "items", "--", "/d/a", "/d/b/"},
         ExtensionArguments::Mode::popup,
         {Kind::contextualMenuForItems, {"/d/a", "/d/b"}, "/d"},
         ""},
        {{"--", "/d/a", "/e/b"},
         ExtensionArguments::Mode::popup,
         {Kind::contextualMenuForItems, {"/d/a", "/e/b"}, std::nullopt},
         ""},
        {{"--", "/a"}, ExtensionArguments::Mode::popup, {Kind::contextualMenuForItems, {"/a"}, "/"}, ""},
        {{"--", "/"},
         ExtensionArguments::Mode::popup,
         {Kind::contextualMenuForItems, {"/"}, std::nullopt},
         ""},
        // Thunar's click on a folder's background: the folder shown, which is the working folder.
        {{"--kind", "auto", "--", "/home/u/work/"},
         ExtensionArguments::Mode::popup,
         {Kind::contextualMenuForContainer, {}, "/home/u/work"},
         ""},
        // The same folder selected in its parent, and a file in it, are items.
        {{"--kind=auto", "--", "/home/u/work/sub"},
         ExtensionArguments::Mode::popup,
         {Kind::contextualMenuForItems, {"/home/u/work/sub"}, "/home/u/work"},
         ""},
        {{"--kind", "auto", "--", "/home/u/work", "/home/u/other"},
         ExtensionArguments::Mode::popup,
         {Kind::contextualMenuForItems, {"/home/u/work", "/home/u/other"}, "/home/u"},
         ""},
        {{"--kind", "auto", "--target", "/t", "--", "/home/u/work"},
         ExtensionArguments::Mode::popup,
         {Kind::contextualMenuForItems, {"/home/u/work"}, "/t"},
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
    parsed = parse({"--target", "/d//", "--", "/x/"}, environment);
    ASSERT_TRUE(parsed.arguments);
    EXPECT_EQ(parsed.arguments->host, (FinderSyncHost{Kind::contextualMenuForItems, {"/x"}, "/d"}));
    parsed = parse({"--target=/", "--", "/"}, environment);
    ASSERT_TRUE(parsed.arguments);
    EXPECT_EQ(parsed.arguments->host, (FinderSyncHost{Kind::contextualMenuForItems, {"/"}, "/"}));
}

// A word the file manager split off a name, or a path to be read against whatever folder the program
// runs in, could name files nobody selected: the whole command is refused.
TEST(ExtensionArguments, RejectsWhatItCannotRead) {
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{"--kind", "items", "--", "relative.txt"}, "\"relative.txt\" is not an absolute path"},
        {{"--", "/d/a", "../b"}, "\"../b\" is not an absolute path"},
        {{"--", "/d/a", "--print"}, "\"--print\" is not an absolute path"},
        {{"--", ""}, "\"\" is not an absolute path"},
        {{"--", "-"}, "\"-\" is not an absolute path"},
        {{"--kind", "items", "/d/a", "--", "/d/b"}, "\"/d/a\" stands before --: paths go after --"},
        {{"--kind", "items", "--target", "/d", "%f", "--", "/d/b"},
         "\"%f\" stands before --: paths go after --"},
        {{"-", "--", "/d/b"}, "\"-\" stands before --: paths go after --"},
        {{""}, "\"\" stands before --: paths go after --"},
        {{"--target", "sub"}, "\"sub\" is not an absolute path"},
        {{"--target=./d", "--", "/d/a"}, "\"./d\" is not an absolute path"},
        {{"--kind", "desktop"},
         "unknown menu kind \"desktop\": use items, container, sidebar, toolbar or auto"},
        {{"--kind"}, "--kind needs one of items, container, sidebar, toolbar, auto"},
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
