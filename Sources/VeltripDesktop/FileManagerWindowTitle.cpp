#include "VeltripDesktop/FileManagerWindowTitle.h"

namespace veltrip::FileManagerWindowTitle {

namespace {

// "PATH<separator>PROGRAM": the program's name after the last separator holds no "/"; the path
// before it may hold the separator.
std::optional<std::string> pathBeforeProgramName(std::string_view title, std::string_view separator) {
    const auto at = title.rfind(separator);
    if (at == std::string_view::npos || !title.starts_with('/') ||
        title.substr(at + separator.size()).find('/') != std::string_view::npos)
        return std::nullopt;
    return std::string(title.substr(0, at));
}

} // namespace

std::optional<std::string> folder(FileManagerKind kind, std::string_view title) {
    switch (kind) {
    case FileManagerKind::nemo: {
        // The name before the separator is a file name, which holds no "/": the first " - /" is
        // where the path begins, even in a folder named "a - b".
        const auto separator = title.find(" - /");
        if (separator == std::string_view::npos)
            return std::nullopt;
        return std::string(title.substr(separator + 3));
    }
    case FileManagerKind::thunar:
        return pathBeforeProgramName(title, " - ");
    case FileManagerKind::dolphin:
        // Places that are not folders on disk ("trash:/", search results) show no "/" first.
        return pathBeforeProgramName(title, " \u2014 ");
    case FileManagerKind::gnomeFiles:
    case FileManagerKind::caja:
    case FileManagerKind::other:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace veltrip::FileManagerWindowTitle
