#include "VeltripDesktop/FileManagerWindowTitle.h"

namespace veltrip::FileManagerWindowTitle {

namespace {

constexpr std::string_view dolphinSeparator = " \u2014 ";
constexpr std::string_view dolphinName = "Dolphin";

// "PATH<separator>PROGRAM": the program's name after the last separator holds no "/"; the path
// before it may hold the separator.
std::optional<std::string> pathBeforeProgramName(std::string_view title, std::string_view separator) {
    const auto at = title.rfind(separator);
    if (at == std::string_view::npos || !title.starts_with('/') ||
        title.substr(at + separator.size()).find('/') != std::string_view::npos)
        return std::nullopt;
    return std::string(title.substr(0, at));
}

// The place the title names, before the program's name where the kind adds one.
std::string_view location(FileManagerKind kind, std::string_view title) {
    switch (kind) {
    case FileManagerKind::nemo:
        if (const auto at = title.find(" - "); at != std::string_view::npos)
            return title.substr(at + 3);
        return title;
    case FileManagerKind::thunar:
        if (const auto at = title.rfind(" - "); at != std::string_view::npos)
            return title.substr(0, at);
        return title;
    case FileManagerKind::dolphin:
        if (const auto at = title.rfind(dolphinSeparator); at != std::string_view::npos)
            return title.substr(0, at);
        return title;
    case FileManagerKind::gnomeFiles:
    case FileManagerKind::caja:
    case FileManagerKind::other:
        return title;
    }
    return title;
}

// Places that are not folders on disk: "trash:/" and the search schemes in place of a path, or
// Dolphin's "Search for x".
std::optional<FolderlessView::Kind> placeKind(FileManagerKind kind, std::string_view title) {
    if (kind != FileManagerKind::dolphin && kind != FileManagerKind::nemo && kind != FileManagerKind::thunar)
        return std::nullopt;
    const std::string_view place = location(kind, title);
    if (place.starts_with("trash:"))
        return FolderlessView::Kind::trash;
    for (std::string_view scheme : {"search:", "filenamesearch:", "baloosearch:", "x-nemo-search:"})
        if (place.starts_with(scheme))
            return FolderlessView::Kind::searchResults;
    if (kind == FileManagerKind::dolphin && place.starts_with("Search for "))
        return FolderlessView::Kind::searchResults;
    return std::nullopt;
}

} // namespace

std::vector<std::string> folders(FileManagerKind kind, std::string_view title) {
    switch (kind) {
    case FileManagerKind::nemo: {
        // The name before the separator is a file name, which holds no "/": the first " - /" is
        // where the path begins, even in a folder named "a - b".
        const auto separator = title.find(" - /");
        if (separator == std::string_view::npos)
            return {};
        return {std::string(title.substr(separator + 3))};
    }
    case FileManagerKind::thunar:
        // Thunar adds its name to every title, also to one that already ends with it.
        if (auto path = pathBeforeProgramName(title, " - "))
            return {std::move(*path)};
        return {};
    case FileManagerKind::dolphin: {
        // Places that are not folders on disk ("trash:/", search results) show no "/" first.
        std::vector<std::string> result;
        if (auto path = pathBeforeProgramName(title, dolphinSeparator))
            result.push_back(std::move(*path));
        if (title.starts_with('/') && title.ends_with(dolphinName))
            result.emplace_back(title);
        return result;
    }
    case FileManagerKind::gnomeFiles:
    case FileManagerKind::caja:
    case FileManagerKind::other:
        return {};
    }
    return {};
}

bool namesItsPlace(FileManagerKind kind, std::string_view title) {
    return placeKind(kind, title).has_value() || !folders(kind, title).empty();
}

Reading read(FileManagerKind kind, std::string_view title,
             const std::function<bool(const std::string&)>& isFolder) {
    if (const auto place = placeKind(kind, title))
        return {std::nullopt, FolderlessView{*place, {}}};
    const auto readings = folders(kind, title);
    std::vector<std::string> existing;
    for (const auto& path : readings)
        if (isFolder(path))
            existing.push_back(path);
    if (existing.size() > 1)
        return {std::nullopt, FolderlessView{FolderlessView::Kind::twoFolders, std::move(existing)}};
    if (existing.size() == 1)
        return {existing.front(), std::nullopt};
    if (readings.empty())
        return {};
    return {readings.front(), std::nullopt};
}

} // namespace veltrip::FileManagerWindowTitle
