/*
 * Builds the items of a menu and handles a finished tree as text. The three factories set just the
 * fields their kind of item needs and leave the rest at the struct's defaults. In MenuTree, print
 * writes the tree as an outline, while find walks down it by titles and explains where a path
 * fails. The item find returns points into the tree it was given, so that tree must stay alive and
 * unchanged while the result is in use.
 */
#include "VeltripExtension/MenuItem.h"

#include <fmt/format.h>

#include <iterator>

namespace veltrip {

MenuItem MenuItem::separator() {
    MenuItem item;
    item.isSeparator = true;
    return item;
}

MenuItem MenuItem::menu(std::string title, std::string symbol) {
    MenuItem item;
    item.title = std::move(title);
    item.symbol = std::move(symbol);
    item.hasSubmenu = true;
    return item;
}

MenuItem MenuItem::command(std::string title, std::string symbol, MenuAction action, long tag) {
    MenuItem item;
    item.title = std::move(title);
    item.symbol = std::move(symbol);
    item.action = action;
    item.tag = tag;
    return item;
}

namespace MenuTree {

namespace {

void printItems(const std::vector<MenuItem>& items, int depth, std::string& out) {
    for (const auto& item : items) {
        out.append(std::size_t(depth) * 2, ' ');
        if (item.isSeparator) {
            out += "----\n";
            continue;
        }
        out += item.title;
        if (item.hasSubmenu)
            out += " ▸";
        if (item.action)
            fmt::format_to(std::back_inserter(out), "  (tag {}{})", item.tag,
                           item.enabled ? "" : ", disabled");
        else if (!item.enabled)
            out += "  (disabled)";
        out += '\n';
        if (item.hasSubmenu)
            printItems(item.submenu, depth + 1, out);
    }
}

// Cuts at each slash not written as "\/", so "A\/B/C" gives "A/B" and "C"; any other backslash is
// kept. The list starts with one empty title, so even an empty path yields one title and find's
// loop runs at least once.
std::vector<std::string> splitTitles(std::string_view path) {
    std::vector<std::string> titles(1);
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '\\' && i + 1 < path.size() && path[i + 1] == '/') {
            titles.back() += '/';
            ++i;
        } else if (path[i] == '/') {
            titles.emplace_back();
        } else {
            titles.back() += path[i];
        }
    }
    return titles;
}

} // namespace

std::string print(const MenuItem& root) {
    std::string out = root.title + "\n";
    printItems(root.submenu, 1, out);
    return out;
}

Found find(const MenuItem& root, std::string_view titlePath) {
    const MenuItem* menu = &root;
    const MenuItem* item = nullptr;
    std::string walked;
    for (const auto& title : splitTitles(titlePath)) {
        // Null once the previous title named an item without a submenu, so the path goes deeper
        // than the tree.
        if (!menu) {
            return {nullptr, fmt::format("\"{}\" has no submenu", walked)};
        }
        item = nullptr;
        // The first match wins: a later sibling with the same title can't be reached by path.
        for (const auto& candidate : menu->submenu) {
            if (!candidate.isSeparator && candidate.title == title) {
                item = &candidate;
                break;
            }
        }
        walked += walked.empty() ? title : "/" + title;
        if (!item)
            return {nullptr, fmt::format("no menu item \"{}\"", walked)};
        menu = item->hasSubmenu ? item : nullptr;
    }
    // The item can't be null here: the loop ran at least once, and a title without a match has
    // already returned.
    if (!item->action)
        return {nullptr, fmt::format("\"{}\" does nothing when chosen", walked)};
    if (!item->enabled)
        return {nullptr, fmt::format("\"{}\" is disabled", walked)};
    return {item, {}};
}

} // namespace MenuTree

} // namespace veltrip
